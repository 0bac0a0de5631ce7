// The keybind text grammar shared by the command defaults, the stored overrides and the shortcut
// recorder: alternatives separated by ",", each alternative parts joined by "+", case-insensitive.
// "mod" is Meta on macOS and Ctrl elsewhere; "comma", "plus" and "space" name the keys that the
// grammar itself uses.

export interface Keybind {
  key: string
  ctrl: boolean
  meta: boolean
  shift: boolean
  alt: boolean
}

/** The fields of a key event that shortcuts look at. */
export type KeyEventLike = Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "shiftKey" | "altKey">

export const PALETTE_ID = "command.palette"
export const PALETTE_KEYBIND = "mod+shift+p"
export const SUGGESTED_PREFIX = "suggested."

/** macOS, by the web view's platform string. */
export function isMacPlatform(platform: string = typeof navigator === "undefined" ? "" : navigator.platform): boolean {
  return /Mac|iPod|iPhone|iPad/.test(platform)
}

/** A key as the browser reports it, in the grammar's spelling. */
export function normaliseKey(key: string): string {
  if (key === ",") return "comma"
  if (key === "+") return "plus"
  if (key === " ") return "space"
  return key.toLowerCase()
}

function unbound(text: string): boolean {
  const trimmed = text.trim().toLowerCase()
  return trimmed === "" || trimmed === "none"
}

/** Every alternative of a keybind text; none for the empty text or "none". */
export function parseKeybind(text: string | undefined, mac = isMacPlatform()): Keybind[] {
  if (text === undefined || unbound(text)) return []
  const result: Keybind[] = []
  for (const alternative of text.split(",")) {
    const parts = alternative.trim().toLowerCase().split("+")
    const bind: Keybind = { key: "", ctrl: false, meta: false, shift: false, alt: false }
    let any = false
    for (const raw of parts) {
      const part = raw.trim()
      if (!part) continue
      any = true
      if (part === "ctrl" || part === "control") bind.ctrl = true
      else if (part === "meta" || part === "cmd" || part === "command") bind.meta = true
      else if (part === "mod") {
        if (mac) bind.meta = true
        else bind.ctrl = true
      } else if (part === "alt" || part === "option") bind.alt = true
      else if (part === "shift") bind.shift = true
      else bind.key = part
    }
    if (any) result.push(bind)
  }
  return result
}

/** True when one alternative has the event's key and exactly its four modifier states. */
export function matchKeybind(list: readonly Keybind[], event: KeyEventLike): boolean {
  const key = normaliseKey(event.key)
  return list.some(
    (bind) =>
      bind.key === key &&
      bind.ctrl === event.ctrlKey &&
      bind.meta === event.metaKey &&
      bind.shift === event.shiftKey &&
      bind.alt === event.altKey,
  )
}

/** The key map's index: the key, ":" and the modifier bits (1 Ctrl, 2 Meta, 4 Shift, 8 Alt). */
export function signature(key: string, ctrl: boolean, meta: boolean, shift: boolean, alt: boolean): string {
  return `${key}:${(ctrl ? 1 : 0) | (meta ? 2 : 0) | (shift ? 4 : 0) | (alt ? 8 : 0)}`
}

export function eventSignature(event: KeyEventLike): string {
  return signature(normaliseKey(event.key), event.ctrlKey, event.metaKey, event.shiftKey, event.altKey)
}

/** The signatures of every alternative of a text that names a key. */
export function keybindSignatures(text: string | undefined, mac = isMacPlatform()): string[] {
  return parseKeybind(text, mac)
    .filter((bind) => bind.key !== "")
    .map((bind) => signature(bind.key, bind.ctrl, bind.meta, bind.shift, bind.alt))
}

const KEY_NAMES: Record<string, string> = {
  arrowup: "↑",
  arrowdown: "↓",
  arrowleft: "←",
  arrowright: "→",
  comma: ",",
  plus: "+",
  space: "Space",
}

function keyName(key: string): string {
  const named = KEY_NAMES[key]
  if (named) return named
  if (key.length === 1) return key.toUpperCase()
  return key.charAt(0).toUpperCase() + key.slice(1)
}

/** The display text of the first alternative; the empty text when there is no binding. */
export function formatKeybind(text: string | undefined, mac = isMacPlatform()): string {
  const bind = parseKeybind(text, mac)[0]
  if (!bind) return ""
  const key = bind.key ? keyName(bind.key) : ""
  if (mac) {
    return `${bind.ctrl ? "⌃" : ""}${bind.alt ? "⌥" : ""}${bind.shift ? "⇧" : ""}${bind.meta ? "⌘" : ""}${key}`
  }
  const parts: string[] = []
  if (bind.ctrl) parts.push("Ctrl")
  if (bind.alt) parts.push("Alt")
  if (bind.shift) parts.push("Shift")
  if (bind.meta) parts.push("Meta")
  if (key) parts.push(key)
  return parts.join("+")
}

/** A command id without the "suggested." prefix of suggested copies. */
export function actionId(id: string): string {
  return id.startsWith(SUGGESTED_PREFIX) ? id.slice(SUGGESTED_PREFIX.length) : id
}

/**
 * Whether a key press would type a character: no Ctrl, Meta or Alt and a one-character key.
 * Such a press belongs to the text field that has the focus, never to a shortcut.
 */
export function typesCharacter(event: KeyEventLike): boolean {
  return !event.ctrlKey && !event.metaKey && !event.altKey && [...event.key].length === 1
}

/** An element that takes typed text: a text input, a text area or editable content. */
export function isTextField(target: EventTarget | null): boolean {
  if (!target || typeof (target as Element).tagName !== "string") return false
  const element = target as HTMLElement
  if (element.isContentEditable) return true
  const tag = element.tagName
  if (tag === "TEXTAREA") return true
  if (tag !== "INPUT") return false
  const type = (element as HTMLInputElement).type
  return !["button", "checkbox", "radio", "range", "color", "file", "submit", "reset", "image"].includes(type)
}

const MODIFIER_KEYS = new Set(["Shift", "Control", "Alt", "Meta"])

/**
 * The keybind text of a key press for the shortcut recorder; none for a modifier key alone.
 * On macOS Meta is written "mod" and Ctrl "ctrl"; elsewhere Ctrl is "mod" and Meta "meta".
 */
export function recordKeybind(event: KeyEventLike, mac = isMacPlatform()): string | undefined {
  if (MODIFIER_KEYS.has(event.key)) return undefined
  const parts: string[] = []
  if (mac) {
    if (event.metaKey) parts.push("mod")
    if (event.ctrlKey) parts.push("ctrl")
  } else {
    if (event.ctrlKey) parts.push("mod")
    if (event.metaKey) parts.push("meta")
  }
  if (event.altKey) parts.push("alt")
  if (event.shiftKey) parts.push("shift")
  parts.push(normaliseKey(event.key))
  return parts.join("+")
}

/**
 * The canonical forms of a keybind text, one per alternative that has any part: the present
 * parts in the order ctrl, alt, shift, meta, then the key. "mod" is resolved by the platform.
 */
export function signatures(text: string | undefined, mac = isMacPlatform()): string[] {
  return parseKeybind(text, mac).map((bind) => {
    const parts: string[] = []
    if (bind.ctrl) parts.push("ctrl")
    if (bind.alt) parts.push("alt")
    if (bind.shift) parts.push("shift")
    if (bind.meta) parts.push("meta")
    if (bind.key) parts.push(bind.key)
    return parts.join("+")
  })
}
