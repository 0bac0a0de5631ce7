// The desktop start-up, in order: the zoom keys, the desktop translator, the context menu rule,
// the deep-link hub, storage flushes when the page goes away, then `DesktopRoot` into "root".

import { render } from "solid-js/web"
import { initI18n } from "../i18n/desktop"
import { listenForDeepLinks } from "./deep-links"
import { DesktopRoot } from "./desktop-root"
import { detectOs } from "./platform"
import { flushOnHide } from "./storage"
import { installZoomKeys } from "./zoom"

/** Whether the page's own context menu may open on this target: only on editable content. */
export function allowsContextMenu(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false
  return target.isContentEditable || target.tagName === "INPUT" || target.tagName === "TEXTAREA"
}

export async function startDesktop(root: HTMLElement): Promise<void> {
  installZoomKeys()
  void initI18n()
  document.addEventListener("contextmenu", (event) => {
    if (!allowsContextMenu(event.target)) event.preventDefault()
  })
  listenForDeepLinks()
  flushOnHide()
  const os = await detectOs()
  render(() => <DesktopRoot os={os} />, root)
}
