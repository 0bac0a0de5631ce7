// A box that sticks to the end of the tab strip, with a border on its start side while the strip
// overflows and the box sits at its right edge.

import { type JSX, createSignal, onCleanup, onMount } from "solid-js"

export function StickyAddButton(props: { children?: JSX.Element }) {
  let box: HTMLDivElement | undefined
  const [edge, setEdge] = createSignal(false)

  onMount(() => {
    const strip = box?.parentElement
    if (!box || !strip) return
    const check = () => {
      if (!box) return
      const overflow = strip.scrollWidth > strip.clientWidth + 1
      const atRight = Math.abs(box.getBoundingClientRect().right - strip.getBoundingClientRect().right) < 1
      setEdge(overflow && atRight)
    }
    strip.addEventListener("scroll", check, { passive: true })
    const observer = typeof ResizeObserver === "undefined" ? undefined : new ResizeObserver(check)
    observer?.observe(strip)
    check()
    onCleanup(() => {
      strip.removeEventListener("scroll", check)
      observer?.disconnect()
    })
  })

  return (
    <div
      ref={box}
      data-component="sticky-add-button"
      data-edge={edge() ? "" : undefined}
      class="sticky right-0 z-10 flex h-full shrink-0 items-center bg-(--background-stronger) px-1"
      classList={{ "border-l border-(--border-weak-base)": edge() }}
    >
      {props.children}
    </div>
  )
}
