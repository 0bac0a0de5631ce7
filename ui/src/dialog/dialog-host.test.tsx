import { cleanup, fireEvent, render, screen } from "@solidjs/testing-library"
import { createContext, useContext } from "solid-js"
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest"
import { List } from "../list"
import { Dialog, DialogProvider, type DialogControl, useDialog } from "."

beforeEach(() => {
  vi.useFakeTimers()
  // The modal dialog locks page scrolling, which jsdom does not implement.
  vi.spyOn(window, "scrollTo").mockImplementation(() => {})
})
afterEach(() => {
  cleanup()
  vi.useRealTimers()
  vi.restoreAllMocks()
})

function mountHost() {
  let dialog!: DialogControl
  function Grab() {
    dialog = useDialog()
    return null
  }
  const result = render(() => (
    <DialogProvider>
      <Grab />
    </DialogProvider>
  ))
  return { ...result, dialog: () => dialog }
}

describe("useDialog", () => {
  it("fails outside a host", () => {
    expect(() => render(() => <>{String(useDialog())}</>)).toThrow("useDialog must be used within a DialogProvider")
  })

  it("fails outside a reactive scope", () => {
    expect(() => useDialog()).toThrow("useDialog must be used within a DialogProvider")
  })
})

describe("DialogProvider", () => {
  it("renders its children, then the dialog stack holding the active dialog", () => {
    const { container, dialog } = mountHost()
    const stack = container.querySelector('[data-component="dialog-stack"]')!
    expect(stack).toBeTruthy()
    expect(dialog().active()).toBeUndefined()

    dialog().show(() => <Dialog title="First">body one</Dialog>)
    expect(dialog().active()?.id).toMatch(/^[0-9a-z]+$/)
    expect(screen.getByText("body one")).toBeTruthy()
    expect(document.querySelector('[data-component="dialog-overlay"]')).toBeTruthy()
    const root = document.querySelector('[data-component="dialog"]')!
    expect(root.getAttribute("data-size")).toBe("normal")
    expect(root.querySelector('[data-slot="dialog-content"]')!.getAttribute("role")).toBe("dialog")
  })

  it("replaces an open dialog at once without calling its onClose", () => {
    const { dialog } = mountHost()
    const firstClose = vi.fn()
    const secondClose = vi.fn()
    dialog().show(() => <Dialog title="First">one</Dialog>, firstClose)
    const first = dialog().active()!
    dialog().show(() => <Dialog title="Second">two</Dialog>, secondClose)
    expect(screen.queryByText("one")).toBeNull()
    expect(screen.getByText("two")).toBeTruthy()
    expect(dialog().active()!.id).not.toBe(first.id)
    vi.advanceTimersByTime(500)
    expect(firstClose).not.toHaveBeenCalled()
    expect(screen.getByText("two")).toBeTruthy()
  })

  it("calls onClose once for two closes within 100 ms, and removes the dialog after 100 ms", () => {
    const { dialog } = mountHost()
    const onClose = vi.fn()
    dialog().show(() => <Dialog title="Closing">content</Dialog>, onClose)
    dialog().close()
    vi.advanceTimersByTime(50)
    dialog().close()
    expect(onClose).toHaveBeenCalledTimes(1)
    expect(dialog().active()).toBeDefined()
    vi.advanceTimersByTime(50)
    expect(dialog().active()).toBeUndefined()
    expect(screen.queryByText("content")).toBeNull()
    dialog().close()
    expect(onClose).toHaveBeenCalledTimes(1)
  })

  it("disposes a closing dialog at once when another is shown", () => {
    const { dialog } = mountHost()
    dialog().show(() => <Dialog>old</Dialog>)
    dialog().close()
    dialog().show(() => <Dialog>new</Dialog>)
    expect(screen.queryByText("old")).toBeNull()
    vi.advanceTimersByTime(200)
    expect(screen.getByText("new")).toBeTruthy()
    expect(dialog().active()).toBeDefined()
  })

  it("closes from the close button labelled by the dictionary", () => {
    const { dialog } = mountHost()
    const onClose = vi.fn()
    dialog().show(() => <Dialog title="Title">x</Dialog>, onClose)
    fireEvent.click(screen.getByRole("button", { name: "Close" }))
    expect(onClose).toHaveBeenCalledTimes(1)
  })

  it("marks a dialog without title or action as having no header", () => {
    const { dialog } = mountHost()
    dialog().show(() => <Dialog size="large" fit>bare</Dialog>)
    const content = document.querySelector('[data-slot="dialog-content"]')!
    expect(content.hasAttribute("data-no-header")).toBe(true)
    expect(document.querySelector('[data-slot="dialog-header"]')).toBeNull()
    expect(document.querySelector('[data-component="dialog"]')!.hasAttribute("data-fit")).toBe(true)
  })

  it("takes Escape in the capture phase, before a list inside the dialog", () => {
    const { dialog } = mountHost()
    const onClose = vi.fn()
    const onKeyEvent = vi.fn()
    const outside = vi.fn()
    document.addEventListener("keydown", outside)
    dialog().show(
      () => (
        <Dialog title="Pick">
          <List items={["a", "b"]} key={(x) => x} search onKeyEvent={onKeyEvent}>
            {(item) => item}
          </List>
        </Dialog>
      ),
      onClose,
    )
    const input = document.querySelector<HTMLInputElement>('[data-slot="list-search-input"]')!
    const event = new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true })
    input.dispatchEvent(event)
    expect(event.defaultPrevented).toBe(true)
    expect(onClose).toHaveBeenCalledTimes(1)
    expect(onKeyEvent).not.toHaveBeenCalled()
    expect(outside).not.toHaveBeenCalled()
    document.removeEventListener("keydown", outside)

    vi.advanceTimersByTime(100)
    const later = new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true })
    document.body.dispatchEvent(later)
    expect(later.defaultPrevented).toBe(false)
  })

  it("opens a dialog from inside another in the scope of the one it replaces", () => {
    const Theme = createContext("none")
    let dialog!: DialogControl
    function Grab() {
      dialog = useDialog()
      return null
    }
    function Inner() {
      return <Dialog title="Inner">theme {useContext(Theme)}</Dialog>
    }
    function Outer() {
      const nested = useDialog()
      return (
        <Dialog title="Outer">
          <button type="button" onClick={() => nested.show(() => <Inner />)}>
            next
          </button>
        </Dialog>
      )
    }
    render(() => (
      <DialogProvider>
        <Theme.Provider value="dark">
          <Grab />
        </Theme.Provider>
      </DialogProvider>
    ))
    dialog.show(() => <Outer />)
    fireEvent.click(screen.getByText("next"))
    expect(screen.getByText("theme dark")).toBeTruthy()
  })

  it("cancels a pending close when the host goes away", () => {
    const { dialog, unmount } = mountHost()
    const onClose = vi.fn()
    dialog().show(() => <Dialog>gone</Dialog>, onClose)
    dialog().close()
    unmount()
    expect(() => vi.advanceTimersByTime(200)).not.toThrow()
    expect(onClose).toHaveBeenCalledTimes(1)
  })
})
