// Writing a whole list into the store cheaply: items whose content did not change keep the
// store's own object (and so their identity for rendering), changed ones are reconciled in place,
// and the list itself is replaced only when its membership or order changed. Much cheaper than
// reconciling a long list item by item through the store when most of it is unchanged.

import { reconcile, unwrap } from "solid-js/store"

/** Deep equality of JSON values. */
export function sameValue(a: unknown, b: unknown): boolean {
  if (a === b) return true
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false
  if (Array.isArray(a)) {
    if (!Array.isArray(b) || a.length !== b.length) return false
    for (let index = 0; index < a.length; index++) if (!sameValue(a[index], b[index])) return false
    return true
  }
  if (Array.isArray(b)) return false
  const left = a as Record<string, unknown>
  const right = b as Record<string, unknown>
  const keys = Object.keys(left)
  if (keys.length !== Object.keys(right).length) return false
  for (const key of keys) if (!(key in right) || !sameValue(left[key], right[key])) return false
  return true
}

type AnySet = (...args: unknown[]) => void

function isObject(value: unknown): value is object {
  return typeof value === "object" && value !== null
}

/**
 * Brings the store's item at `path` (held as `held`, unwrapped) to `next`, member by member: only
 * changed members are written, nested objects are reconciled. A streamed part usually changes one
 * member, and reconciling the whole part would walk all of it.
 */
export function patchItem(set: AnySet, path: readonly unknown[], held: object, next: object): void {
  const before = held as Record<string, unknown>
  const after = next as Record<string, unknown>
  for (const key in before) if (!(key in after)) set(...path, key, undefined)
  for (const key in after) {
    const old = before[key]
    const value = after[key]
    if (old === value) continue
    if (isObject(old) && isObject(value) && Array.isArray(old) === Array.isArray(value)) {
      if (!sameValue(old, value)) set(...path, key, reconcile(value))
    } else set(...path, key, value)
  }
}

/**
 * Sets the list at `path` to `next`. `current` is the list as the store holds it now (read through
 * the store, so that its items are the store's proxies), or undefined when absent. The new list is
 * built of those proxies: the store then takes them as they are instead of walking every item.
 */
export function setListById<T extends { id: string }>(
  set: AnySet,
  path: readonly unknown[],
  current: readonly T[] | undefined,
  next: readonly T[],
): void {
  if (!current) {
    set(...path, next)
    return
  }
  // Compared on the plain data: every read through the store costs a proxy trap.
  const raw = unwrap(current) as readonly T[]
  const indexOf = new Map<string, number>()
  for (let index = 0; index < raw.length; index++) indexOf.set(raw[index]!.id, index)
  // Where each item of `next` is held now, or -1 for a new one.
  const held: number[] = new Array(next.length)
  let moved = next.length !== raw.length
  for (let index = 0; index < next.length; index++) {
    const item = next[index]!
    const at = indexOf.get(item.id) ?? -1
    held[index] = at
    if (at < 0) moved = true
    else {
      if (!sameValue(raw[at], item)) patchItem(set, [...path, at], raw[at]!, item)
      if (at !== index) moved = true
    }
  }
  if (moved) set(...path, next.map((item, index) => (held[index]! < 0 ? item : current[held[index]!]!)))
}
