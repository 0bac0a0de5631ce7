import { afterEach, describe, expect, it, vi } from "vitest"
import { claimOpen, type FindHost, registerFindHost, releaseOpen, resetFindHosts, setActiveHost } from "./registry"

afterEach(() => {
  resetFindHosts()
  document.body.replaceChildren()
})

function host(name: string) {
  const element = document.createElement("div")
  element.tabIndex = 0
  element.dataset.name = name
  document.body.appendChild(element)
  let open = false
  const found: FindHost = {
    element: () => element,
    isOpen: () => open,
    next: vi.fn(),
    open: vi.fn(() => {
      open = true
      claimOpen(found)
    }),
    close: vi.fn(() => {
      open = false
      releaseOpen(found)
    }),
  }
  const unregister = registerFindHost(found)
  return { element, found, unregister }
}

function press(key: string, options: KeyboardEventInit = {}, target: EventTarget = document.body) {
  const event = new KeyboardEvent("keydown", { key, ctrlKey: true, bubbles: true, cancelable: true, ...options })
  target.dispatchEvent(event)
  return event
}

describe("find shortcuts", () => {
  it("opens the focused view's bar, else the active one's, else the first mounted", () => {
    const first = host("first")
    const second = host("second")
    const third = host("third")
    second.element.focus()
    expect(press("F").defaultPrevented).toBe(true)
    expect(second.found.open).toHaveBeenCalledOnce()
    second.found.close()

    second.element.blur()
    setActiveHost(third.found)
    press("f")
    expect(third.found.open).toHaveBeenCalledOnce()
    third.found.close()

    third.unregister()
    press("f")
    expect(first.found.open).toHaveBeenCalledOnce()
  })

  it("refocuses the open bar when another view has the focus, and steps it with Ctrl+G", () => {
    const first = host("first")
    const second = host("second")
    first.element.focus()
    press("f")
    second.element.focus()
    press("f", { metaKey: true, ctrlKey: false })
    expect(first.found.open).toHaveBeenCalledTimes(2)
    expect(second.found.open).not.toHaveBeenCalled()
    press("g")
    press("G", { shiftKey: true })
    expect(first.found.next).toHaveBeenNthCalledWith(1, 1)
    expect(first.found.next).toHaveBeenNthCalledWith(2, -1)
  })

  it("leaves keys alone with no bar open or no view mounted, and when cancelled earlier", () => {
    expect(press("f").defaultPrevented).toBe(false)
    const only = host("only")
    expect(press("g").defaultPrevented).toBe(false)
    expect(press("f", { ctrlKey: false }).defaultPrevented).toBe(false)
    const cancelled = new KeyboardEvent("keydown", { key: "f", ctrlKey: true, cancelable: true })
    cancelled.preventDefault()
    window.dispatchEvent(cancelled)
    expect(only.found.open).not.toHaveBeenCalled()
  })
})
