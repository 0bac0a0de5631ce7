import { afterEach, describe, expect, it, vi } from "vitest"
import { createFileTabListSync } from "./file-tab-list-sync"

/** A strip whose measures the test sets (jsdom lays nothing out). */
function strip(measure: { scrollWidth: number; clientWidth: number }) {
  const el = document.createElement("div")
  Object.defineProperty(el, "scrollWidth", { get: () => measure.scrollWidth })
  Object.defineProperty(el, "clientWidth", { get: () => measure.clientWidth })
  el.scrollTo = vi.fn() as unknown as typeof el.scrollTo
  document.body.append(el)
  return el
}
const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve(null)))

let stop: (() => void) | undefined
afterEach(() => {
  stop?.()
  document.body.replaceChildren()
})

describe("createFileTabListSync", () => {
  it("turns a vertical wheel into 50 pixels sideways and keeps the page still", () => {
    const el = strip({ scrollWidth: 800, clientWidth: 300 })
    stop = createFileTabListSync({ el, contextOpen: () => false })
    const down = new WheelEvent("wheel", { deltaY: 30, deltaX: 2, cancelable: true })
    el.dispatchEvent(down)
    expect(el.scrollLeft).toBe(50)
    expect(down.defaultPrevented).toBe(true)
    el.dispatchEvent(new WheelEvent("wheel", { deltaY: -5, cancelable: true }))
    expect(el.scrollLeft).toBe(0)
    const sideways = new WheelEvent("wheel", { deltaY: 1, deltaX: 40, cancelable: true })
    el.dispatchEvent(sideways)
    expect(sideways.defaultPrevented).toBe(false)
  })

  it("scrolls to the end for a new tab and to the start for the context tab, once per frame", async () => {
    const measure = { scrollWidth: 300, clientWidth: 300 }
    const el = strip(measure)
    let context = false
    stop = createFileTabListSync({ el, contextOpen: () => context })

    measure.scrollWidth = 500
    el.append(document.createElement("span"))
    el.append(document.createElement("span"))
    await frame()
    await frame()
    expect(el.scrollTo).toHaveBeenCalledTimes(1)
    expect(el.scrollTo).toHaveBeenLastCalledWith({ left: 200, behavior: "smooth" })

    context = true
    measure.scrollWidth = 600
    el.prepend(document.createElement("span"))
    await frame()
    await frame()
    expect(el.scrollTo).toHaveBeenLastCalledWith({ left: 0, behavior: "smooth" })

    stop()
    stop = undefined
    measure.scrollWidth = 900
    el.append(document.createElement("span"))
    await frame()
    await frame()
    expect(el.scrollTo).toHaveBeenCalledTimes(2)
  })
})
