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

/** Marks the group headers that sit at the top of a scrolled area. */
export function markStuckHeaders(scroll: HTMLElement) {
  const top = scroll.getBoundingClientRect().top
  const scrolled = scroll.scrollTop > 0
  for (const header of scroll.querySelectorAll<HTMLElement>('[data-slot="list-header"]')) {
    const stuck = scrolled && header.getBoundingClientRect().top - top <= 1
    header.toggleAttribute("data-stuck", stuck)
  }
}
