// The reading layer under every persisted record: normalises what a store file holds (merged over
// the record's defaults, migrated) and moves values kept under older keys to their current key.

import type { PlatformStorage } from "./platform"

/** The file that bare keys and every legacy key live in. */
export const DEFAULT_STORAGE = "default.dat"

type Plain = Record<string, unknown>

function isPlainObject(value: unknown): value is Plain {
  return typeof value === "object" && value !== null && !Array.isArray(value)
}

/**
 * A stored value laid over a record's defaults: lists and objects keep their default when the
 * stored value is of another kind, objects merge key by key (keys unknown to the defaults stay),
 * null is kept, and any other default takes the stored value whatever its type.
 */
export function merge(defaults: unknown, stored: unknown): unknown {
  if (stored === undefined) return defaults
  if (stored === null) return null
  if (Array.isArray(defaults)) return Array.isArray(stored) ? stored : defaults
  if (isPlainObject(defaults)) {
    if (!isPlainObject(stored)) return defaults
    const result: Plain = { ...defaults }
    for (const [key, value] of Object.entries(stored)) {
      result[key] = Object.hasOwn(defaults, key) ? merge(defaults[key], value) : value
    }
    return result
  }
  return stored
}

/**
 * A store that can tell whether it is backed by a real file. The in-memory stand-in that takes
 * the place of a file that could not be opened answers false; a store that cannot tell counts
 * as not backed, so that nothing is deleted on the strength of a copy that may not survive.
 */
export interface DurableStorage {
  isPersistent?: () => boolean | Promise<boolean>
}

async function isPersistent(storage: PlatformStorage & DurableStorage): Promise<boolean> {
  try {
    return (await storage.isPersistent?.()) === true
  } catch {
    return false
  }
}

export interface ReaderOptions {
  key: string
  legacy: readonly string[]
  migrate?: (value: unknown) => unknown
  /** The record's defaults, as plain JSON data. */
  defaults: unknown
  /** The current file and the file that holds the legacy keys. */
  current: PlatformStorage & DurableStorage
  legacyFile: PlatformStorage & DurableStorage
  /** True once the record has been written; the reader then writes nothing of its own. */
  superseded: () => boolean
}

/**
 * Reads the record's stored text, normalised: parsed, migrated, merged over the defaults and
 * serialised again (and written back when that changed it). Unparsable text is answered as it
 * stands and left in the file. Without a value under the key, the first legacy key that holds one
 * is moved: its text is written under the key, and the legacy key is deleted once that copy has
 * reached a store backed by a file.
 */
export async function readPersisted(options: ReaderOptions): Promise<string | null> {
  const { key, current } = options

  const normalise = (text: string): string => {
    let parsed: unknown
    try {
      parsed = JSON.parse(text)
    } catch {
      return text
    }
    const migrated = options.migrate ? options.migrate(parsed) : parsed
    const normal = JSON.stringify(merge(options.defaults, migrated))
    if (normal !== text && !options.superseded()) void current.setItem(key, normal)
    return normal
  }

  const stored = await current.getItem(key)
  if (typeof stored === "string") return normalise(stored)

  for (const legacyKey of options.legacy) {
    const text = await options.legacyFile.getItem(legacyKey)
    if (typeof text !== "string") continue
    if (!options.superseded()) {
      await current.setItem(key, text)
      void moveOff(options, legacyKey)
    }
    return normalise(text)
  }
  return null
}

async function moveOff(options: ReaderOptions, legacyKey: string): Promise<void> {
  // The copy, and the normalised text the reader may have queued after it, reach the store.
  await options.current.flush()
  await options.current.flush()
  if (!(await isPersistent(options.current))) return
  // Only once the record is really in the store: a failed write leaves the legacy value in place.
  if ((await options.current.getItem(options.key)) === null) return
  await options.legacyFile.removeItem(legacyKey)
}
