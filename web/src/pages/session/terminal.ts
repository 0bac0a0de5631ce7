// The page's side of the terminal panel: the first terminal of an opened panel, closing the panel
// with its last tab, focusing the active terminal, and dragging tabs.

import { createEffect, on, onCleanup } from "solid-js"
import type { PageStores } from "./stores"

/** One terminal tab, as the Terminal context keeps it. */
export interface TerminalTab {
  id: string
  title: string
  titleNumber?: number
}

/** What the page's coordination uses of the Terminal context. */
export interface TerminalTabs {
  ready(): boolean
  all(): TerminalTab[]
  active(): string | undefined
  new: () => void | Promise<void>
  open(id: string): void
  close(id: string): void
  move(id: string, index: number): void
}

/** Focuses a terminal's input; answers whether the terminal is on the page. */
export function focusTerminalById(id: string): boolean {
  const wrapper = document.getElementById(`terminal-wrapper-${id}`)
  const element = wrapper?.querySelector<HTMLElement>('[data-component="terminal"]')
  if (!element) return false
  const input = element.querySelector("textarea")
  if (input) {
    input.focus()
    return true
  }
  element.focus()
  const init = { bubbles: true, cancelable: true }
  element.dispatchEvent(typeof PointerEvent === "function" ? new PointerEvent("pointerdown", init) : new MouseEvent("pointerdown", init))
  return true
}

export interface TerminalCoordinationDeps {
  terminal: TerminalTabs
  stores: PageStores
  /** The panel is open (the view's terminal flag). */
  opened: () => boolean
  close: () => void
  focus?: (id: string) => boolean
}

export function createTerminalCoordination(deps: TerminalCoordinationDeps) {
  const { page, setPage, setView } = deps.stores
  const terminal = deps.terminal
  const focus = deps.focus ?? focusTerminalById

  // One effect, so that closing the last tab closes the panel rather than making a new terminal
  // in it: an opened panel starts with one terminal; one whose tabs were all closed by hand closes
  // and makes none until it is opened again.
  let previousCount = 0
  createEffect(() => {
    const count = terminal.all().length
    const dropped = previousCount > 0 && count === 0
    previousCount = count
    if (!deps.opened()) {
      setPage("autoCreated", false)
      return
    }
    if (dropped) {
      deps.close()
      return
    }
    if (!terminal.ready() || count > 0 || page.autoCreated) return
    setPage("autoCreated", true)
    void terminal.new()
  })

  createEffect(
    on(
      () => terminal.active(),
      (active) => {
        if (!active || !deps.opened()) return
        if (document.activeElement instanceof HTMLElement) document.activeElement.blur()
        focus(active)
      },
      { defer: true },
    ),
  )

  let focusTimer: ReturnType<typeof setTimeout> | undefined
  onCleanup(() => clearTimeout(focusTimer))

  return {
    onDragStart: (id: string) => setView("activeTerminalDraggable", id),
    onDragOver(dragged: string, over: string) {
      const list = terminal.all()
      const from = list.findIndex((entry) => entry.id === dragged)
      const to = list.findIndex((entry) => entry.id === over)
      if (from === -1 || to === -1 || from === to) return
      terminal.move(dragged, to)
    },
    onDragEnd() {
      setView("activeTerminalDraggable", undefined)
      clearTimeout(focusTimer)
      focusTimer = setTimeout(() => {
        const active = terminal.active()
        if (active) focus(active)
      }, 0)
    },
    /** A tab closed by hand. */
    onCloseTab: () => setPage("autoCreated", false),
  }
}

/** A terminal tab's label: a title the user gave as it is, a default title in the interface language. */
export function terminalTabLabel(
  record: { title: string; titleNumber?: number },
  t: (key: "terminal.title" | "terminal.title.numbered", params?: { number: number }) => string,
): string {
  const number = record.titleNumber
  const isDefault = number !== undefined && record.title === `Terminal ${number}`
  if (record.title && !isDefault) return record.title
  if (number !== undefined && number > 0) return t("terminal.title.numbered", { number })
  return record.title || t("terminal.title")
}
