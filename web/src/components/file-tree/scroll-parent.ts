/** The nearest ancestor that scrolls its content vertically, if any. */
export function scrollParent(element: HTMLElement): HTMLElement | undefined {
  for (let parent = element.parentElement; parent; parent = parent.parentElement) {
    const overflow = getComputedStyle(parent).overflowY
    if (overflow === "auto" || overflow === "scroll" || overflow === "overlay") return parent
  }
  return undefined
}
