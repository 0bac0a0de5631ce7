import { type Accessor, createEffect, createSignal, on, onCleanup } from "solid-js"

/** How long a matching request waits before its buttons or form show. */
export const REQUEST_SHOW_DELAY_MS = 50

/**
 * Follows whether a request matches: `shown` turns true 50 ms after a request starts to match
 * (the timer is dropped when the match ends first) and false when it ends.
 */
export function createDelayedMatch(id: Accessor<string | undefined>): Accessor<boolean> {
  const [shown, setShown] = createSignal(false)
  createEffect(
    on(id, (current) => {
      setShown(false)
      if (!current) return
      const timer = setTimeout(() => setShown(true), REQUEST_SHOW_DELAY_MS)
      onCleanup(() => clearTimeout(timer))
    }),
  )
  return shown
}
