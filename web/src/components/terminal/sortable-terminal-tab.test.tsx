import { cleanup, fireEvent, render } from "@solidjs/testing-library"
import { afterEach, describe, expect, it, vi } from "vitest"
import { SortableTerminalTab } from "./sortable-terminal-tab"

afterEach(cleanup)

const t = (key: string, params?: Record<string, unknown>) =>
  key === "terminal.title.numbered" ? `Terminal ${params?.number}` : key

function mount(title = "Terminal 1") {
  const onRename = vi.fn()
  const onClose = vi.fn()
  const view = render(() => (
    <SortableTerminalTab
      terminal={{ id: "pty_1", title, titleNumber: 1 }}
      active
      dragging={false}
      t={t}
      onSelect={() => {}}
      onRename={onRename}
      onClose={onClose}
      onDragStart={() => {}}
      onDragOver={() => {}}
      onDragEnd={() => {}}
    />
  ))
  const edit = async () => {
    fireEvent.dblClick(view.container.querySelector("[data-slot=terminal-tab-label]")!)
    await Promise.resolve()
    return view.container.querySelector<HTMLInputElement>("[data-slot=terminal-tab-title-input]")!
  }
  return { view, onRename, onClose, edit }
}

describe("SortableTerminalTab", () => {
  it("saves a trimmed new title on Enter, but not on Enter that confirms a composition", async () => {
    const { edit, onRename } = mount()
    const input = await edit()
    input.value = "  build  "
    fireEvent.keyDown(input, { key: "Enter", isComposing: true })
    fireEvent.keyDown(input, { key: "Enter", keyCode: 229 })
    expect(onRename).not.toHaveBeenCalled()
    fireEvent.keyDown(input, { key: "Enter" })
    expect(onRename).toHaveBeenCalledWith("pty_1", "build")
  })

  it("cancels on Escape and saves nothing unchanged or empty", async () => {
    const { edit, onRename, view } = mount()
    let input = await edit()
    input.value = "other"
    fireEvent.keyDown(input, { key: "Escape" })
    expect(view.container.querySelector("[data-slot=terminal-tab-title-input]")).toBeNull()
    for (const value of ["   ", "Terminal 1"]) {
      input = await edit()
      input.value = value
      fireEvent.keyDown(input, { key: "Enter" })
    }
    expect(onRename).not.toHaveBeenCalled()
  })

  it("closes with its button and shows the numbered label", () => {
    const { view, onClose } = mount()
    expect(view.container.querySelector("[data-slot=terminal-tab-label]")!.textContent).toBe("Terminal 1")
    fireEvent.click(view.container.querySelector("[data-slot=terminal-tab-close]")!)
    expect(onClose).toHaveBeenCalledWith("pty_1")
  })
})
