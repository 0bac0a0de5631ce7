// Links out of the application: only web, mail and telephone addresses go to the system's
// opener, and no link click navigates the application's own window away.

import { plugin, quietly } from "./native"

const OPENABLE = new Set(["http:", "https:", "mailto:", "tel:"])

/** Whether the address may be handed to the system's opener. */
export function isOpenableLink(href: string): boolean {
  try {
    return OPENABLE.has(new URL(href).protocol)
  } catch {
    return false
  }
}

/** Opens an allowed address with the system's handler; anything else and failures are ignored. */
export function openLink(url: string): void {
  if (!isOpenableLink(url)) return
  void quietly(() => plugin("opener").openUrl(url), undefined)
}

/**
 * The document's click handling of links: an "external-link" anchor (the shell's Markdown gives
 * every link that class) never navigates the page, and its address goes to `open`. Any other
 * anchor that would leave the application (another origin, or a scheme such as mailto:) is kept
 * from navigating too, and goes to `open` when its scheme is allowed. Only a click the user made
 * reaches `open`: a script's `click()` or dispatched event is kept from navigating and goes nowhere.
 */
export function handleLinkClick(event: MouseEvent, open: (url: string) => void = openLink): void {
  if (event.defaultPrevented) return
  const target = event.target
  if (!(target instanceof Element)) return
  const anchor = target.closest("a")
  if (!anchor) return
  const href = anchor.getAttribute("href")
  if (!href) return
  if (anchor.classList.contains("external-link")) {
    event.preventDefault()
    if (event.isTrusted) open(href)
    return
  }
  let url: URL
  try {
    url = new URL(href, window.location.href)
  } catch {
    event.preventDefault()
    return
  }
  // Compared by scheme and host: custom schemes such as the application's own have no origin.
  if (url.protocol === window.location.protocol && url.host === window.location.host) return
  event.preventDefault()
  if (event.isTrusted && isOpenableLink(url.href)) open(url.href)
}

/** Installs the click handling on the document; returns the remover. */
export function installLinkClicks(open: (url: string) => void = openLink, target: Document = document): () => void {
  const onClick = (event: MouseEvent) => handleLinkClick(event, open)
  target.addEventListener("click", onClick)
  return () => target.removeEventListener("click", onClick)
}
