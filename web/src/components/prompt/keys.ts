// The editor's key table: which action a key press takes, tested in order.

export type KeyAction =
  | "zwsp-backspace"
  | "enter-shell"
  | "leave-shell"
  | "line-break"
  | "composing"
  | "popover-choose"
  | "popover-key"
  | "popover-close"
  | "stop"
  | "history"
  | "send"
  | "escape"
  | undefined

export interface KeyInput {
  key: string
  code: string
  keyCode: number
  shiftKey: boolean
  ctrlKey: boolean
  altKey: boolean
  metaKey: boolean
  isComposing: boolean
}

export interface KeyContext {
  mode: "normal" | "shell"
  /** A collapsed caret inside a text node made only of zero-width spaces, not at its start. */
  caretInBlankLine: boolean
  collapsed: boolean
  cursor: number
  promptLength: number
  composing: boolean
  /** A popover is open and a list takes its keys. */
  popoverOpen: boolean
  working: boolean
}

export function keyAction(event: KeyInput, context: KeyContext): KeyAction {
  const plainCtrl = event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey
  if (event.key === "Backspace" && context.caretInBlankLine) return "zwsp-backspace"
  if (event.key === "!" && context.mode === "normal" && context.cursor === 0) return "enter-shell"
  if (event.key === "Escape" && context.mode === "shell") return "leave-shell"
  if (event.key === "Backspace" && context.mode === "shell" && context.collapsed && context.cursor === 0 && context.promptLength === 0)
    return "leave-shell"
  if (event.key === "Enter" && event.shiftKey) return "line-break"
  if (event.key === "Enter" && (event.isComposing || context.composing || event.keyCode === 229)) return "composing"
  if (event.key === "Tab" && context.popoverOpen) return "popover-choose"
  if (context.popoverOpen) {
    if (event.key === "ArrowUp" || event.key === "ArrowDown" || event.key === "Enter") return "popover-key"
    if (plainCtrl && (event.key === "n" || event.key === "p")) return "popover-key"
  }
  if (plainCtrl && event.code === "KeyG") return context.popoverOpen ? "popover-close" : context.working ? "stop" : undefined
  if ((event.key === "ArrowUp" || event.key === "ArrowDown") && !event.altKey && !event.ctrlKey && !event.metaKey && context.collapsed)
    return "history"
  if (event.key === "Enter") return "send"
  if (event.key === "Escape") return "escape"
  return undefined
}
