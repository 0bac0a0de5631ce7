import { type Accessor, createEffect, createSignal, on, onCleanup } from "solid-js"

export const THROTTLE_MS = 100

/**
 * Publishes a changing value at most once per `ms`: a change `ms` or more after the last
 * publication shows at once, an earlier one shows the newest value when `ms` have passed since
 * the last publication. Streaming text thus re-renders at most ten times a second.
 */
export function createThrottledValue<T>(source: Accessor<T>, ms = THROTTLE_MS): Accessor<T> {
  const [value, setValue] = createSignal<T>(source())
  let last = Date.now()
  let timer: ReturnType<typeof setTimeout> | undefined

  const publish = () => {
    timer = undefined
    last = Date.now()
    setValue(() => source())
  }

  createEffect(
    on(
      source,
      () => {
        const since = Date.now() - last
        clearTimeout(timer)
        if (since >= ms) publish()
        else timer = setTimeout(publish, ms - since)
      },
      { defer: true },
    ),
  )
  onCleanup(() => clearTimeout(timer))
  return value
}
