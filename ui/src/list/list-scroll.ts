/** The row of a key inside a list's scroll area. */
export function findRow(scroll: HTMLElement, key: string): HTMLElement | undefined {
  for (const row of scroll.querySelectorAll<HTMLElement>('[data-slot="list-item"]')) {
    if (row.dataset.key === key) return row
  }
  return undefined
}

/** The scroll offset that centres a row, kept within the scrollable range. */
export function centredOffset(
  rowTop: number,
  rowHeight: number,
  viewportHeight: number,
  contentHeight: number,
): number {
  const offset = rowTop - viewportHeight / 2 + rowHeight / 2
  return Math.max(0, Math.min(offset, Math.max(0, contentHeight - viewportHeight)))
}

export function centreRow(scroll: HTMLElement, row: HTMLElement) {
  const rowTop = row.getBoundingClientRect().top - scroll.getBoundingClientRect().top + scroll.scrollTop
  scroll.scrollTop = centredOffset(rowTop, row.offsetHeight, scroll.clientHeight, scroll.scrollHeight)
}

/**
 * Marks the group headers that sit at the top of a scrolled area. Unscrolled, none is stuck, and
 * nothing is measured.
 */
export function markStuckHeaders(scroll: HTMLElement, scrolled: boolean) {
  const headers = scroll.querySelectorAll<HTMLElement>('[data-slot="list-header"]')
  if (!scrolled) {
    for (const header of headers) header.removeAttribute("data-stuck")
    return
  }
  const top = scroll.getBoundingClientRect().top
  for (const header of headers) header.toggleAttribute("data-stuck", header.getBoundingClientRect().top - top <= 1)
}
