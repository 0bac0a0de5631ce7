// SEAM: stands for the session page's terminal coordination and its two terminal commands
// (`terminal.toggle`, `terminal.new`) until the session page and the Command context land. It
// mounts the panel, creates the first terminal when an empty panel opens, closes the panel when
// its last tab goes, focuses the active terminal, and dispatches the two default keybinds.

import { useParams } from "@solidjs/router"
import { createEffect, on, onCleanup } from "solid-js"
import { useLanguage } from "../../context/language"
import { useLayout } from "../../context/layout"
import { useSettings } from "../../context/settings"
import { useTerminal } from "../../context/terminal"
import { keybindMatches } from "./keybind"
import { DEFAULT_TOGGLE_KEYBIND } from "./keys"
import { TerminalPanel } from "./terminal-panel"

const DEFAULT_NEW_KEYBIND = "ctrl+alt+t"

/** Focuses the terminal of a tab: its input element when it has one. Answers whether one was found. */
export function focusTerminalById(id: string): boolean {
  const wrapper = document.getElementById(`terminal-wrapper-${id}`)
  const element = wrapper?.querySelector<HTMLElement>('[data-component="terminal"]')
  if (!element) return false
  const textarea = element.querySelector("textarea")
  if (textarea) textarea.focus()
  else {
    element.focus()
    element.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true, cancelable: true }))
  }
  return true
}

function formatKeybind(text: string): string {
  const parts = text.split(",")[0]!.split("+").map((part) => part.trim())
  const key = parts.pop() ?? ""
  const order = ["ctrl", "alt", "shift", "meta"] as const
  const names = { ctrl: "Ctrl", alt: "Alt", shift: "Shift", meta: "Meta" }
  const modifiers = order.filter((name) => parts.includes(name)).map((name) => names[name])
  return [...modifiers, key.length === 1 ? key.toUpperCase() : key].join("+")
}

export function SessionTerminalSeam() {
  const params = useParams()
  const layout = useLayout()
  const terminal = useTerminal()
  const language = useLanguage()
  const settings = useSettings()
  const view = layout.view(() => `${params.dir}${params.id ? `/${params.id}` : ""}`)
  const keybindOf = (id: string) =>
    settings.keybinds.get(id) ?? (id === "terminal.toggle" ? DEFAULT_TOGGLE_KEYBIND : DEFAULT_NEW_KEYBIND)

  let autoCreated = false
  createEffect(() => {
    if (!view.terminal.opened()) {
      autoCreated = false
      return
    }
    if (terminal.ready() && terminal.all().length === 0 && !autoCreated) {
      autoCreated = true
      void terminal.new()
    }
  })

  createEffect(
    on(
      () => terminal.all().length,
      (count, previous) => {
        if (previous !== undefined && previous > 0 && count === 0 && view.terminal.opened()) view.terminal.close()
      },
    ),
  )

  createEffect(
    on(
      () => terminal.active(),
      (id) => {
        if (!id || !view.terminal.opened()) return
        ;(document.activeElement as HTMLElement | null)?.blur?.()
        requestAnimationFrame(() => focusTerminalById(id))
      },
    ),
  )

  const onKeyDown = (event: KeyboardEvent) => {
    if (keybindMatches(keybindOf("terminal.toggle"), event)) {
      event.preventDefault()
      view.terminal.toggle()
    } else if (keybindMatches(keybindOf("terminal.new"), event)) {
      event.preventDefault()
      if (terminal.all().length > 0) void terminal.new()
      view.terminal.open()
    }
  }
  document.addEventListener("keydown", onKeyDown)
  onCleanup(() => document.removeEventListener("keydown", onKeyDown))

  return (
    <TerminalPanel
      open={view.terminal.opened()}
      height={layout.terminal.height()}
      resize={(height) => layout.terminal.resize(height)}
      close={() => view.terminal.close()}
      terminal={terminal}
      language={language}
      command={{ keybind: (id) => formatKeybind(keybindOf(id)) }}
      handoff={[]}
      onCloseTab={() => (autoCreated = false)}
    />
  )
}
