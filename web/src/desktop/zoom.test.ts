import { afterEach, describe, expect, it, vi } from "vitest"
import { installZoomKeys, nextZoom, setWebviewZoom, webviewZoom } from "./zoom"

describe("zoom steps", () => {
  it.each<[number, string, number | null]>([
    [1, "=", 1.2],
    [1, "+", 1.2],
    [1, "-", 0.8],
    [2.6, "0", 1],
    [9.9, "+", 10],
    [10, "+", 10],
    [0.3, "-", 0.2],
    [0.2, "-", 0.2],
    [1, "a", null],
    [1, "ArrowUp", null],
  ])("%s with %s gives %s", (current, key, expected) => {
    expect(nextZoom(current, key)).toBe(expected)
  })

  it("does not drift over many steps", () => {
    let factor = 1
    for (let i = 0; i < 7; i++) factor = nextZoom(factor, "+")!
    for (let i = 0; i < 7; i++) factor = nextZoom(factor, "-")!
    expect(factor).toBe(1)
  })
})

describe("zoom keys", () => {
  afterEach(() => {
    delete (window as { __PLATFORM__?: unknown }).__PLATFORM__
    setWebviewZoom(1)
  })

  it("changes the zoom only with the command modifier, and sends it to the web view", async () => {
    const setZoom = vi.fn(async () => null)
    Object.defineProperty(window, "__PLATFORM__", { value: { webview: { setZoom } }, configurable: true })
    const remove = installZoomKeys(window, false)
    const press = (key: string, ctrlKey: boolean) => {
      const event = new KeyboardEvent("keydown", { key, ctrlKey, cancelable: true })
      window.dispatchEvent(event)
      return event.defaultPrevented
    }
    expect([press("=", false), press("=", true), press("x", true)]).toEqual([false, true, false])
    remove()
    press("=", true)
    expect(webviewZoom()).toBe(1.2)
    await Promise.resolve()
    expect(setZoom.mock.calls).toEqual([[1.2]])
  })
})
