// What a key pressed in a terminal does: copy the selection, go to the application (the panel's
// own toggle), or go to the terminal.

import { type KeyEventLike, matchKeybind, parseKeybind } from "../../context/keybind"

export const DEFAULT_TOGGLE_KEYBIND = "ctrl+`"

export type TerminalKeyAction = "copy" | "copy-if-selected" | "application" | "terminal"

export function terminalKeyAction(event: KeyEventLike, toggleKeybind: string | undefined): TerminalKeyAction {
  const key = event.key.toLowerCase()
  if (key === "c" && event.ctrlKey && event.shiftKey && !event.metaKey) return "copy"
  if (key === "c" && event.metaKey && !event.ctrlKey && !event.altKey) return "copy-if-selected"
  if (matchKeybind(parseKeybind(toggleKeybind ?? DEFAULT_TOGGLE_KEYBIND), event)) return "application"
  return "terminal"
}
