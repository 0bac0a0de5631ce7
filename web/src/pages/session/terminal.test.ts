import { createRoot, createSignal } from "solid-js"
import { createStore } from "solid-js/store"
import { afterEach, describe, expect, it } from "vitest"
import type { TerminalTab, TerminalTabs } from "./terminal"
import { createPageStores } from "./stores"
import { createTerminalCoordination, focusTerminalById, terminalTabLabel } from "./terminal"

let dispose: (() => void) | undefined
afterEach(() => {
  dispose?.()
  document.body.innerHTML = ""
})

/** A Terminal context over a store; `new` adds a tab at once, as a quick server would. */
function fakeTerminal() {
  const [state, setState] = createStore<{ all: TerminalTab[]; active?: string }>({ all: [] })
  let count = 0
  const created: string[] = []
  const value: TerminalTabs = {
    ready: () => true,
    all: () => state.all,
    active: () => state.active,
    new() {
      const id = `pty_${++count}`
      created.push(id)
      setState({ all: [...state.all, { id, title: `Terminal ${count}`, titleNumber: count }], active: id })
    },
    open: (id) => setState("active", id),
    close: (id) => setState({ all: state.all.filter((record) => record.id !== id), active: state.all.find((record) => record.id !== id)?.id }),
    move(id, index) {
      const list = state.all.filter((record) => record.id !== id)
      list.splice(index, 0, state.all.find((record) => record.id === id)!)
      setState("all", list)
    },
  }
  return { value, created }
}

function setup() {
  return createRoot((done) => {
    dispose = done
    const terminal = fakeTerminal()
    const [opened, setOpened] = createSignal(false)
    const focused: string[] = []
    const coordination = createTerminalCoordination({
      terminal: terminal.value,
      stores: createPageStores(),
      opened,
      close: () => setOpened(false),
      focus: (id) => (focused.push(id), true),
    })
    return { terminal, opened, setOpened, coordination, focused }
  })
}

describe("the terminal panel", () => {
  it("opens with exactly one terminal and focuses it", () => {
    const page = setup()
    page.setOpened(true)
    expect(page.terminal.created).toEqual(["pty_1"])
    expect(page.focused).toEqual(["pty_1"])
  })

  it("closes with its last tab and makes exactly one terminal when opened again", () => {
    const page = setup()
    page.setOpened(true)
    page.coordination.onCloseTab()
    page.terminal.value.close("pty_1")
    expect(page.opened()).toBe(false)
    expect(page.terminal.created).toEqual(["pty_1"])

    page.setOpened(true)
    expect(page.terminal.created).toEqual(["pty_1", "pty_2"])
    expect(page.terminal.value.all()).toHaveLength(1)
  })

  it("makes nothing while the panel stays closed", () => {
    const page = setup()
    page.setOpened(false)
    expect(page.terminal.created).toEqual([])
  })
})

describe("dragging terminal tabs", () => {
  it("moves the dragged tab to the one under it and focuses the active terminal when dropped", async () => {
    const page = setup()
    page.setOpened(true)
    page.terminal.value.new()
    page.terminal.value.new()
    page.focused.length = 0
    page.coordination.onDragStart("pty_3")
    page.coordination.onDragOver("pty_3", "pty_1")
    page.coordination.onDragOver("pty_3", "pty_3")
    page.coordination.onDragOver("pty_3", "gone")
    expect(page.terminal.value.all().map((record) => record.id)).toEqual(["pty_3", "pty_1", "pty_2"])
    page.coordination.onDragEnd()
    expect(page.focused).toEqual([])
    await new Promise((resolve) => setTimeout(resolve, 0))
    expect(page.focused).toEqual(["pty_3"])
  })
})

describe("focusTerminalById", () => {
  it("focuses the terminal's input, and answers false for a terminal not on the page", () => {
    document.body.innerHTML = `<div id="terminal-wrapper-t1"><div data-component="terminal"><textarea></textarea></div></div>`
    expect(focusTerminalById("t1")).toBe(true)
    expect(document.activeElement?.tagName).toBe("TEXTAREA")
    expect(focusTerminalById("t2")).toBe(false)
  })
})

describe("terminalTabLabel", () => {
  const t = (key: string, params?: { number: number }) => (key === "terminal.title" ? "Terminal" : `Terminal #${params?.number}`)
  it.each([
    [{ title: "Terminal 2", titleNumber: 2 }, "Terminal #2"],
    [{ title: "build", titleNumber: 3 }, "build"],
    [{ title: "" }, "Terminal"],
  ])("%o", (record, label) => {
    expect(terminalTabLabel(record, t)).toBe(label)
  })
})
