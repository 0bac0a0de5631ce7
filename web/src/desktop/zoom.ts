// The zoom keys: Ctrl (Command on macOS) with "-", "=" / "+" and "0" change the page's zoom in
// steps of 0.2 within 0.2..10 and send it to the web view. The factor is not kept across launches.

import { plugin, quietly } from "./native"

export const ZOOM_STEP = 0.2
export const ZOOM_MIN = 0.2
export const ZOOM_MAX = 10

let factor = 1

/** The current zoom factor. */
export function webviewZoom(): number {
  return factor
}

/** The factor after a key, rounded to a hundredth so that repeated steps do not drift; null for other keys. */
export function nextZoom(current: number, key: string): number | null {
  let next: number
  if (key === "-") next = current - ZOOM_STEP
  else if (key === "=" || key === "+") next = current + ZOOM_STEP
  else if (key === "0") next = 1
  else return null
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, Math.round(next * 100) / 100))
}

export function setWebviewZoom(value: number): void {
  factor = value
  void quietly(() => plugin("webview").setZoom(value), undefined)
}

/** Whether the platform's command modifier is held (Command on macOS, Ctrl elsewhere). */
function commandHeld(event: KeyboardEvent, mac: boolean): boolean {
  return mac ? event.metaKey : event.ctrlKey
}

/** Installs the key handler on the window; returns the remover. */
export function installZoomKeys(target: Window = window, mac = /Mac/i.test(navigator.platform)): () => void {
  const onKey = (event: KeyboardEvent) => {
    if (!commandHeld(event, mac)) return
    const next = nextZoom(factor, event.key)
    if (next === null) return
    event.preventDefault()
    setWebviewZoom(next)
  }
  target.addEventListener("keydown", onKey)
  return () => target.removeEventListener("keydown", onKey)
}
