import { type ComponentProps, type JSX, onCleanup, splitProps } from "solid-js"
import { clampSize, type ResizeDirection, type ResizeEdge, rawSize, shouldCollapse } from "./resize"

export interface ResizeHandleProps extends Omit<ComponentProps<"div">, "onResize"> {
  direction: ResizeDirection
  /** Default: "start" for a vertical handle, "end" for a horizontal one. */
  edge?: ResizeEdge
  /** The panel's current size in pixels. */
  size: number
  min: number
  max: number
  onResize: (size: number) => void
  onCollapse?: () => void
  collapseThreshold?: number
}

interface Drag {
  pointerId: number
  start: number
  startSize: number
  raw: number
  restore: () => void
  detach: () => void
}

/** Keeps the page from selecting text or scrolling during a drag; returns how to undo it. */
function lockBody(): () => void {
  const style = document.body.style
  const previous = { userSelect: style.userSelect, overflow: style.overflow }
  style.userSelect = "none"
  style.overflow = "hidden"
  return () => {
    style.userSelect = previous.userSelect
    style.overflow = previous.overflow
  }
}

export function ResizeHandle(props: ResizeHandleProps) {
  const [local, rest] = splitProps(props, [
    "direction",
    "edge",
    "size",
    "min",
    "max",
    "onResize",
    "onCollapse",
    "collapseThreshold",
    "onPointerDown",
  ])
  const edge = () => local.edge ?? (local.direction === "vertical" ? "start" : "end")
  const position = (event: PointerEvent) => (local.direction === "horizontal" ? event.clientX : event.clientY)
  let drag: Drag | undefined

  /** Ends the drag; a release (not a cancel or a lost window) may collapse the panel. */
  const finish = (released: boolean) => {
    const current = drag
    if (!current) return
    drag = undefined
    current.detach()
    current.restore()
    if (released && local.onCollapse && shouldCollapse(current.raw, local.collapseThreshold)) local.onCollapse()
  }

  const onPointerDown: JSX.EventHandler<HTMLDivElement, PointerEvent> = (event) => {
    if (typeof local.onPointerDown === "function") local.onPointerDown(event)
    if (event.button !== 0 || drag) return
    event.preventDefault()
    const handle = event.currentTarget
    try {
      handle.setPointerCapture?.(event.pointerId)
    } catch {
      // Capture is a convenience: moves are also heard on the window.
    }

    const onMove = (move: PointerEvent) => {
      if (!drag || move.pointerId !== drag.pointerId) return
      drag.raw = rawSize(drag.startSize, drag.start, position(move), edge())
      local.onResize(clampSize(drag.raw, local.min, local.max))
    }
    const onUp = (up: PointerEvent) => {
      if (drag && up.pointerId === drag.pointerId) finish(true)
    }
    const onCancel = () => finish(false)

    window.addEventListener("pointermove", onMove)
    window.addEventListener("pointerup", onUp)
    window.addEventListener("pointercancel", onCancel)
    window.addEventListener("blur", onCancel)
    handle.addEventListener("lostpointercapture", onCancel)

    drag = {
      pointerId: event.pointerId,
      start: position(event),
      startSize: local.size,
      raw: local.size,
      restore: lockBody(),
      detach: () => {
        window.removeEventListener("pointermove", onMove)
        window.removeEventListener("pointerup", onUp)
        window.removeEventListener("pointercancel", onCancel)
        window.removeEventListener("blur", onCancel)
        handle.removeEventListener("lostpointercapture", onCancel)
      },
    }
  }

  onCleanup(() => finish(false))

  return (
    <div
      data-component="resize-handle"
      data-direction={local.direction}
      data-edge={edge()}
      role="separator"
      aria-orientation={local.direction === "horizontal" ? "vertical" : "horizontal"}
      onPointerDown={onPointerDown}
      {...rest}
    />
  )
}
