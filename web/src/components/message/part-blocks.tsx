// A message with many parts (a turn of hundreds of tool calls) is drawn in blocks: the newest
// block at once, every other block once it comes near the view, so opening such a turn costs a
// block's rows rather than all of them. A drawn block stays drawn (its rows keep their state).

import { createEffect, createMemo, createSignal, For, Index, type JSX, onCleanup, onMount, Show } from "solid-js"
import type { Part as PartValue } from "../../sdk"
import { sameElements } from "../timeline/conversation"

/** Messages with more parts than this are drawn in blocks. */
export const LAZY_PARTS = 40
/** Parts per block. */
export const PART_BLOCK = 20
/** The height held for an undrawn part: a closed tool row and the gap after it. */
export const PART_ESTIMATE_PX = 36

/** The index of each block's first part. */
export function blockStarts(count: number, size = PART_BLOCK): number[] {
  const starts: number[] = []
  for (let start = 0; start < count; start += size) starts.push(start)
  return starts
}

/** The nearest ancestor that scrolls vertically; the view itself when there is none. */
function scrollParent(element: HTMLElement): HTMLElement | null {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY
    if (overflow === "auto" || overflow === "scroll") return node
  }
  return null
}

/**
 * Runs `draw` for the block `element` and keeps what is on screen where it was: a block drawn
 * above the view changes the height above it, which the scroll position takes up (unless the
 * engine's own scroll anchoring already did).
 */
function drawKeepingView(element: HTMLElement, root: HTMLElement | null, draw: () => void) {
  const bottom = () => element.getBoundingClientRect().bottom
  const before = bottom()
  const above = root !== null && before <= root.getBoundingClientRect().top
  draw()
  const moved = bottom() - before
  if (above && root && moved !== 0) root.scrollTop += moved
}

function PartBlock(props: {
  parts: readonly PartValue[]
  newest: boolean
  children: (part: PartValue) => JSX.Element
}) {
  let element!: HTMLDivElement
  const [drawn, setDrawn] = createSignal(props.newest || typeof IntersectionObserver === "undefined")
  createEffect(() => {
    if (props.newest) setDrawn(true)
  })
  onMount(() => {
    if (drawn()) return
    const root = scrollParent(element)
    const observer = new IntersectionObserver(
      (entries) => {
        if (!entries.some((entry) => entry.isIntersecting) || drawn()) return
        observer.disconnect()
        drawKeepingView(element, root, () => setDrawn(true))
      },
      // A view's height above and below: a block is drawn before it scrolls into sight.
      { root, rootMargin: "100% 0px" },
    )
    observer.observe(element)
    onCleanup(() => observer.disconnect())
  })
  return (
    <div
      ref={element}
      data-slot="assistant-message-block"
      data-drawn={drawn() ? "" : undefined}
      class="flex flex-col"
      style={drawn() ? { gap: "inherit" } : { height: `${props.parts.length * PART_ESTIMATE_PX}px` }}
    >
      <Show when={drawn()}>
        <For each={props.parts}>{(part) => props.children(part)}</For>
      </Show>
    </div>
  )
}

/** `parts` drawn through `children`, in blocks once there are more than `LAZY_PARTS`. */
export function PartList(props: { parts: readonly PartValue[]; children: (part: PartValue) => JSX.Element }) {
  const lazy = () => props.parts.length > LAZY_PARTS
  const starts = createMemo(() => blockStarts(props.parts.length), [], { equals: sameElements })
  return (
    <Show when={lazy()} fallback={<For each={props.parts}>{(part) => props.children(part)}</For>}>
      <Index each={starts()}>
        {(start, index) => {
          const parts = createMemo(() => props.parts.slice(start(), start() + PART_BLOCK), [], { equals: sameElements })
          return (
            <PartBlock parts={parts()} newest={index === starts().length - 1}>
              {props.children}
            </PartBlock>
          )
        }}
      </Index>
    </Show>
  )
}
