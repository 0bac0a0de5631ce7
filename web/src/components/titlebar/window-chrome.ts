// The window requests of the title bar: drag, maximise and the window's own colour scheme. Each
// is best effort; outside the desktop shell, or when the shell refuses, nothing happens.

import { plugin, quietly } from "../../desktop/native"

interface WindowChrome {
  startDragging(): Promise<unknown>
  toggleMaximize(): Promise<unknown>
  setTheme(theme: "light" | "dark" | undefined): Promise<unknown>
}

function current(): WindowChrome | undefined {
  try {
    return plugin("window").getCurrent() as unknown as WindowChrome
  } catch {
    return undefined
  }
}

export const windowChrome = {
  startDragging: () => void quietly(async () => current()?.startDragging(), undefined),
  toggleMaximize: () => void quietly(async () => current()?.toggleMaximize(), undefined),
  /** "light" or "dark", or the system's choice for "system". */
  setScheme: (scheme: string) =>
    void quietly(async () => current()?.setTheme(scheme === "light" || scheme === "dark" ? scheme : undefined), undefined),
}

const INTERACTIVE = 'button, a, input, textarea, select, option, [role="button"], [role="menuitem"], [contenteditable="true"], [contenteditable=""]'

/** Whether a pointer event started on something a person operates (so it is not a window drag). */
export function isInteractive(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest(INTERACTIVE) !== null
}
