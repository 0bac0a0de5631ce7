import { cleanup, fireEvent, render } from "@solidjs/testing-library"
import { afterEach, describe, expect, it, vi } from "vitest"
import { clampSize, rawSize, ResizeHandle, shouldCollapse } from "."

afterEach(() => {
  cleanup()
  document.body.removeAttribute("style")
})

// jsdom has no PointerEvent; a MouseEvent with a pointer id stands in for it.
function pointer(type: string, init: { x?: number; y?: number; id?: number; button?: number } = {}) {
  const event = new MouseEvent(type, {
    bubbles: true,
    cancelable: true,
    clientX: init.x ?? 0,
    clientY: init.y ?? 0,
    button: init.button ?? 0,
  })
  Object.defineProperty(event, "pointerId", { value: init.id ?? 1 })
  return event
}

describe("clampSize", () => {
  it.each([
    ["inside the range", 300, 244, 500, 300],
    ["below the minimum", 100, 244, 500, 244],
    ["above the maximum", 900, 244, 500, 500],
    ["a maximum below the minimum uses the minimum as maximum", 300, 244, 200, 244],
    ["a maximum below the minimum, raw below both", 100, 244, 200, 244],
  ])("%s", (_name, size, min, max, expected) => {
    expect(clampSize(size, min, max)).toBe(expected)
  })
})

describe("rawSize and shouldCollapse", () => {
  it("counts towards the edge", () => {
    expect(rawSize(300, 100, 150, "end")).toBe(350)
    expect(rawSize(300, 100, 150, "start")).toBe(250)
  })

  it("collapses only below a positive threshold", () => {
    expect(shouldCollapse(100, 160)).toBe(true)
    expect(shouldCollapse(160, 160)).toBe(false)
    expect(shouldCollapse(-5, 0)).toBe(false)
    expect(shouldCollapse(10, undefined)).toBe(false)
  })
})

describe("ResizeHandle", () => {
  function mount(props: { edge?: "start" | "end"; direction?: "horizontal" | "vertical"; max?: number } = {}) {
    const onResize = vi.fn()
    const onCollapse = vi.fn()
    const result = render(() => (
      <ResizeHandle
        direction={props.direction ?? "horizontal"}
        edge={props.edge}
        size={300}
        min={200}
        max={props.max ?? 480}
        collapseThreshold={160}
        onResize={onResize}
        onCollapse={onCollapse}
      />
    ))
    const handle = result.container.querySelector<HTMLElement>('[data-component="resize-handle"]')!
    return { ...result, handle, onResize, onCollapse }
  }

  it("marks its direction and default edge", () => {
    expect(mount().handle.dataset.edge).toBe("end")
    const vertical = mount({ direction: "vertical" })
    expect(vertical.handle.dataset.edge).toBe("start")
    expect(vertical.handle.dataset.direction).toBe("vertical")
  })

  it("reports clamped sizes and collapses on release below the threshold", () => {
    const { handle, onResize, onCollapse } = mount({ edge: "start" })
    fireEvent(handle, pointer("pointerdown", { x: 500 }))
    expect(document.body.style.userSelect).toBe("none")
    expect(document.body.style.overflow).toBe("hidden")

    fireEvent(window, pointer("pointermove", { x: 450 }))
    expect(onResize).toHaveBeenLastCalledWith(350)
    fireEvent(window, pointer("pointermove", { x: 700 }))
    // Raw 100: the live size stops at the minimum.
    expect(onResize).toHaveBeenLastCalledWith(200)
    fireEvent(window, pointer("pointermove", { x: 0 }))
    expect(onResize).toHaveBeenLastCalledWith(480)
    fireEvent(window, pointer("pointermove", { x: 700 }))

    fireEvent(window, pointer("pointerup", { x: 700 }))
    expect(onCollapse).toHaveBeenCalledTimes(1)
    expect(document.body.style.userSelect).toBe("")
    expect(document.body.style.overflow).toBe("")

    fireEvent(window, pointer("pointermove", { x: 600 }))
    expect(onResize).toHaveBeenCalledTimes(4)
  })

  it("does not collapse when released above the threshold", () => {
    const { handle, onCollapse } = mount()
    fireEvent(handle, pointer("pointerdown", { x: 500 }))
    fireEvent(window, pointer("pointermove", { x: 400 }))
    fireEvent(window, pointer("pointerup", { x: 400 }))
    expect(onCollapse).not.toHaveBeenCalled()
  })

  it("keeps within the minimum when the maximum is below it", () => {
    const { handle, onResize } = mount({ max: 150 })
    fireEvent(handle, pointer("pointerdown", { x: 500 }))
    fireEvent(window, pointer("pointermove", { x: 900 }))
    expect(onResize).toHaveBeenLastCalledWith(200)
    fireEvent(window, pointer("pointerup", { x: 900 }))
  })

  it.each([
    ["pointercancel", () => fireEvent(window, pointer("pointercancel"))],
    ["window blur", () => fireEvent(window, new FocusEvent("blur"))],
  ])("resets the page on %s without collapsing", (_name, lose) => {
    const { handle, onCollapse, onResize } = mount()
    document.body.style.overflow = "auto"
    fireEvent(handle, pointer("pointerdown", { x: 500 }))
    fireEvent(window, pointer("pointermove", { x: 100 }))
    lose()
    expect(document.body.style.userSelect).toBe("")
    expect(document.body.style.overflow).toBe("auto")
    expect(onCollapse).not.toHaveBeenCalled()
    fireEvent(window, pointer("pointermove", { x: 300 }))
    expect(onResize).toHaveBeenCalledTimes(1)
  })

  it("resets the page when unmounted during a drag", () => {
    const { handle, unmount } = mount()
    fireEvent(handle, pointer("pointerdown", { x: 500 }))
    unmount()
    expect(document.body.style.overflow).toBe("")
  })

  it("ignores presses of other buttons", () => {
    const { handle } = mount()
    fireEvent(handle, pointer("pointerdown", { x: 500, button: 2 }))
    expect(document.body.style.userSelect).toBe("")
  })
})
