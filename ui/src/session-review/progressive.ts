// How many of a long list's rows are on the page: the first screenful at once, then a few more
// each frame until all are, so opening a review of hundreds of files paints its top at once and
// never holds the page for long while the rest arrive.

import { type Accessor, createEffect, createSignal, onCleanup } from "solid-js"

export interface ProgressiveOptions {
  /** Rows drawn at once. */
  first?: number
  /** Rows added per frame after that. */
  step?: number
  /** Runs a callback at the next frame; answers a function that cancels it. */
  frame?: (run: () => void) => () => void
}

const animationFrame = (run: () => void) => {
  const id = requestAnimationFrame(run)
  return () => cancelAnimationFrame(id)
}

/** The number of rows to draw out of `total`, growing by `step` a frame until it reaches it. */
export function createProgressiveCount(total: Accessor<number>, options: ProgressiveOptions = {}): Accessor<number> {
  const first = options.first ?? 40
  const step = options.step ?? 20
  const frame = options.frame ?? animationFrame
  const [count, setCount] = createSignal(first)
  let cancel: (() => void) | undefined
  onCleanup(() => cancel?.())

  const grow = () => {
    cancel = undefined
    setCount((current) => current + step)
  }
  createEffect(() => {
    if (count() < total() && !cancel) cancel = frame(grow)
  })
  return () => Math.min(count(), total())
}
