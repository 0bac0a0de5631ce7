// A message with many parts (a turn of hundreds of tool calls) is drawn in blocks: the newest
// block at once, every other block once it comes near the view (a few rows a frame while it is
// still out of sight), so opening such a turn costs a block's rows rather than all of them. A
// drawn block stays drawn (its rows keep their state).
// Whether a message is drawn in blocks is settled by its first parts: one that grows past the
// bound while on screen (a streaming turn) keeps drawing its rows one by one, since changing to
// blocks then would build every row it has again within one frame.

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

/** Rows added per frame to a block drawn ahead of the view: a whole block at once held a frame for 100 ms and more. */
export const ROWS_PER_FRAME = 4

/** Whether the observed block is inside the view itself rather than only in the margin ahead of it. */
function inSight(entry: IntersectionObserverEntry, root: HTMLElement | null): boolean {
  const box = entry.boundingClientRect
  if (!box) return true
  const view = root ? root.getBoundingClientRect() : { top: 0, bottom: window.innerHeight }
  return box.bottom > view.top && box.top < view.bottom
}

function PartBlock(props: {
  parts: readonly PartValue[]
  newest: boolean
  children: (part: PartValue) => JSX.Element
}) {
  let element!: HTMLDivElement
  // How many of the block's rows are drawn.
  const [count, setCount] = createSignal(props.newest || typeof IntersectionObserver === "undefined" ? Infinity : 0)
  createEffect(() => {
    if (props.newest) setCount(Infinity)
  })
  const drawn = () => count() >= props.parts.length
  const shown = createMemo(() => (drawn() ? props.parts : props.parts.slice(0, count())), [], { equals: sameElements })
  onMount(() => {
    if (count() > 0) return
    const root = scrollParent(element)
    let frame: number | undefined
    const grow = () => {
      frame = undefined
      drawKeepingView(element, root, () => setCount((rows) => rows + ROWS_PER_FRAME))
      if (!drawn()) frame = requestAnimationFrame(grow)
    }
    const observer = new IntersectionObserver(
      (entries) => {
        const entry = entries.find((candidate) => candidate.isIntersecting)
        if (!entry || count() > 0) return
        observer.disconnect()
        // A block already in sight is drawn whole; one coming near, a few rows a frame.
        if (inSight(entry, root)) drawKeepingView(element, root, () => setCount(Infinity))
        else grow()
      },
      // A view's height above and below: a block is drawn before it scrolls into sight.
      { root, rootMargin: "100% 0px" },
    )
    observer.observe(element)
    onCleanup(() => {
      observer.disconnect()
      if (frame !== undefined) cancelAnimationFrame(frame)
    })
  })
  return (
    <div
      ref={element}
      data-slot="assistant-message-block"
      data-drawn={drawn() ? "" : undefined}
      class="flex flex-col"
      style={count() > 0 ? { gap: "inherit" } : { height: `${props.parts.length * PART_ESTIMATE_PX}px` }}
    >
      <For each={shown()}>{(part) => props.children(part)}</For>
      <Show when={count() > 0 && !drawn()}>
        <div data-slot="assistant-message-block-rest" style={{ height: `${(props.parts.length - count()) * PART_ESTIMATE_PX}px` }} />
      </Show>
    </div>
  )
}

/**
 * `parts` drawn through `children`, in blocks when there are more than `LAZY_PARTS` as the first
 * parts are drawn.
 */
export function PartList(props: { parts: readonly PartValue[]; children: (part: PartValue) => JSX.Element }) {
  const lazy = createMemo<boolean | undefined>((settled) =>
    settled ?? (props.parts.length === 0 ? undefined : props.parts.length > LAZY_PARTS),
  )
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
