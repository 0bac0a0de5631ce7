// Marking matches with the CSS Custom Highlight API.

export const FIND_HIGHLIGHT = "ferncast-find"
export const FIND_HIGHLIGHT_CURRENT = "ferncast-find-current"

interface HighlightRegistry {
  set: (name: string, highlight: unknown) => void
  delete: (name: string) => void
}

function registry(): HighlightRegistry | undefined {
  if (typeof CSS === "undefined") return undefined
  return (CSS as unknown as { highlights?: HighlightRegistry }).highlights
}

type HighlightConstructor = new (...ranges: AbstractRange[]) => unknown

function highlightConstructor(): HighlightConstructor | undefined {
  return (globalThis as unknown as { Highlight?: HighlightConstructor }).Highlight
}

export function supportsHighlights(): boolean {
  return highlightConstructor() !== undefined && registry() !== undefined
}

export function clearHighlights() {
  const highlights = registry()
  if (!highlights) return
  highlights.delete(FIND_HIGHLIGHT)
  highlights.delete(FIND_HIGHLIGHT_CURRENT)
}

/** Registers the current match and all others under their two names; throws when the API is missing. */
export function setHighlights(ranges: readonly Range[], current: number) {
  const highlights = registry()
  const Highlight = highlightConstructor()
  if (!highlights || !Highlight) throw new Error("CSS highlights are not available")
  clearHighlights()
  const currentRange = ranges[current]
  if (currentRange) highlights.set(FIND_HIGHLIGHT_CURRENT, new Highlight(currentRange))
  const others = ranges.filter((_, index) => index !== current)
  if (others.length > 0) highlights.set(FIND_HIGHLIGHT, new Highlight(...others))
}
