// SEAM: stands for the Command context's `parseKeybind`/`matchKeybind` until that context lands;
// only what the terminal's key filter needs: one keybind text matched against a key event.

export interface KeyLike {
  key: string
  ctrlKey: boolean
  metaKey: boolean
  shiftKey: boolean
  altKey: boolean
}

const isMac = () => typeof navigator !== "undefined" && /Mac|iPod|iPhone|iPad/.test(navigator.platform)

function normalisedKey(key: string): string {
  if (key === ",") return "comma"
  if (key === "+") return "plus"
  if (key === " ") return "space"
  return key.toLowerCase()
}

/** Whether one alternative of the keybind text has the event's key and exactly its modifiers. */
export function keybindMatches(text: string, event: KeyLike, mac = isMac()): boolean {
  if (!text || text.trim().toLowerCase() === "none") return false
  const key = normalisedKey(event.key)
  return text.split(",").some((alternative) => {
    const want = { ctrl: false, meta: false, shift: false, alt: false, key: "" }
    for (const part of alternative.trim().toLowerCase().split("+")) {
      if (part === "ctrl" || part === "control") want.ctrl = true
      else if (part === "meta" || part === "cmd" || part === "command") want.meta = true
      else if (part === "mod") mac ? (want.meta = true) : (want.ctrl = true)
      else if (part === "alt" || part === "option") want.alt = true
      else if (part === "shift") want.shift = true
      else if (part) want.key = part
    }
    return (
      want.key !== "" &&
      want.key === key &&
      want.ctrl === event.ctrlKey &&
      want.meta === event.metaKey &&
      want.shift === event.shiftKey &&
      want.alt === event.altKey
    )
  })
}
