// Moving between the review's file headers from the keyboard: Up and Down step to the previous and
// next header (wrapping round), Home and End go to the first and last.

/** The index of the header a key moves to from `index` among `count` headers; none for other keys. */
export function headerStep(key: string, index: number, count: number): number | undefined {
  if (count === 0 || index < 0) return undefined
  switch (key) {
    case "ArrowDown":
      return (index + 1) % count
    case "ArrowUp":
      return (index - 1 + count) % count
    case "Home":
      return 0
    case "End":
      return count - 1
    default:
      return undefined
  }
}

const TRIGGERS =
  ':scope > [data-slot="session-review-accordion-item"] > [data-slot="session-review-accordion-header"] > [data-slot="session-review-accordion-trigger"]'

/** Moves the focus between the headers of `list` for a key pressed on one of them; answers whether it did. */
export function moveHeaderFocus(list: HTMLElement, event: KeyboardEvent): boolean {
  if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return false
  const triggers = Array.from(list.querySelectorAll<HTMLElement>(TRIGGERS))
  const index = triggers.indexOf(event.target as HTMLElement)
  const next = headerStep(event.key, index, triggers.length)
  if (next === undefined) return false
  triggers[next]!.focus()
  return true
}
