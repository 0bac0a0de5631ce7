// Marking matches with positioned boxes in a layer above the code, for web views without CSS highlights.

export function renderOverlay(layer: HTMLElement, host: HTMLElement, ranges: readonly Range[], current: number) {
  const origin = host.getBoundingClientRect()
  const boxes = document.createDocumentFragment()
  ranges.forEach((range, index) => {
    for (const rect of Array.from(range.getClientRects())) {
      if (rect.width === 0 || rect.height === 0) continue
      const box = document.createElement("div")
      box.setAttribute("data-slot", index === current ? "find-mark-current" : "find-mark")
      const style = box.style
      style.position = "absolute"
      style.left = `${Math.round(rect.left - origin.left)}px`
      style.top = `${Math.round(rect.top - origin.top)}px`
      style.width = `${Math.round(rect.width)}px`
      style.height = `${Math.round(rect.height)}px`
      style.borderRadius = "2px"
      if (index === current) {
        style.background = "var(--surface-warning-strong)"
        style.opacity = "0.55"
        style.boxShadow = "inset 0 0 0 1px var(--border-warning-base)"
      } else {
        style.background = "var(--surface-warning-base)"
        style.opacity = "0.35"
      }
      boxes.appendChild(box)
    }
  })
  layer.replaceChildren(boxes)
}

/** The nearest ancestor that scrolls vertically, or none for the window. */
export function getScrollParent(element: Element | null | undefined): HTMLElement | undefined {
  for (let node = element?.parentElement; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY
    if (overflow === "auto" || overflow === "scroll") return node
  }
  return undefined
}
