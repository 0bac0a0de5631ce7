/**
 * Remembers the option highlighted last and the clean-up its `onHighlight` returned, so
 * that a preview (a theme, a colour scheme) is undone when another option is highlighted,
 * when an option is chosen, when the list closes and when the component goes away.
 */
export function makeHighlight<T>(
  keyOf: (option: T) => string,
  onHighlight: () => ((option: T) => void | (() => void)) | undefined,
) {
  let key: string | undefined
  let cleanup: (() => void) | undefined

  const release = () => {
    const undo = cleanup
    key = undefined
    cleanup = undefined
    undo?.()
  }

  const highlight = (option: T) => {
    const next = keyOf(option)
    if (next === key) return
    const undo = cleanup
    cleanup = undefined
    undo?.()
    key = next
    cleanup = onHighlight()?.(option) ?? undefined
  }

  return { highlight, release }
}
