// Typing on the page with nothing focused writes into the prompt: the first key moves the focus
// to the prompt editor so that its character lands there.

const SCROLL_KEYS = new Set(["PageUp", "PageDown", "Home", "End"])
const FORM_TAGS = new Set(["INPUT", "TEXTAREA", "SELECT", "BUTTON"])

export interface KeydownRedirect {
  dialogOpen(): boolean
  terminalOpen(): boolean
  /** A permission or question request waits for an answer. */
  blocked(): boolean
  markScrollGesture(): void
  focusInput(): void
}

/** Whether the focused element takes keys itself. */
export function keepsKeys(element: Element | null): boolean {
  if (!element) return false
  if (element.closest("[data-prevent-autofocus]")) return true
  if (FORM_TAGS.has(element.tagName)) return true
  return element instanceof HTMLElement && element.isContentEditable
}

export function redirectKeydown(event: KeyboardEvent, page: KeydownRedirect) {
  if (keepsKeys(document.activeElement)) return
  if (page.dialogOpen() || page.terminalOpen()) return
  if (SCROLL_KEYS.has(event.key)) {
    page.markScrollGesture()
    return
  }
  if (event.key.length !== 1 || event.ctrlKey || event.metaKey) return
  if (page.blocked()) return
  page.focusInput()
}
