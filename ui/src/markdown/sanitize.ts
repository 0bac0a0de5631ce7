import DOMPurify, { type Config } from "dompurify"
import { createRemoteImagePlaceholder } from "./remote-image"

// Our own DOMPurify instance, so its hook touches nobody else's sanitising.
const purifier = typeof window === "undefined" ? undefined : DOMPurify(window)

const CONFIG: Config & { RETURN_DOM: true } = {
  USE_PROFILES: { html: true, mathMl: true },
  SANITIZE_NAMED_PROPS: true,
  FORBID_TAGS: ["style", "form"],
  // Replaces DOMPurify's list: any other removed element leaves its text behind.
  FORBID_CONTENTS: ["style", "script"],
  // Kept so the hook can judge it; DOMPurify would otherwise drop it before the hook runs.
  ADD_ATTR: ["target"],
  RETURN_DOM: true,
}

/** Whether loading the address would reach the network (absolute http(s) or protocol-relative). */
export function isRemoteAddress(address: string): boolean {
  return /^\s*(?:https?:)?\/\//i.test(address)
}

const REMOTE_STYLE = /url\s*\(|image-set\s*\(|@import/i
const MEDIA_SOURCES = ["src", "srcset", "poster", "background"]

function secureLink(anchor: Element) {
  const target = anchor.getAttribute("target")
  if (target !== null && target.toLowerCase() !== "_blank") anchor.removeAttribute("target")
  else if (target !== null) {
    anchor.setAttribute("target", "_blank")
    const tokens = (anchor.getAttribute("rel") ?? "").split(/\s+/).filter(Boolean)
    anchor.setAttribute("rel", [...new Set([...tokens, "noopener", "noreferrer"])].join(" "))
  }
  // The bridge opens "external-link" anchors with the system's opener and never lets them
  // navigate the window, raw HTML links to in-app addresses included.
  if (anchor.hasAttribute("href")) anchor.classList.add("external-link")
}

purifier?.addHook("afterSanitizeAttributes", (node) => {
  if (node.nodeName === "A") secureLink(node)
  const style = node.getAttribute?.("style")
  if (style && REMOTE_STYLE.test(style)) node.removeAttribute("style")
  if (node.nodeName === "IMG") {
    const src = node.getAttribute("src")
    if (src && isRemoteAddress(src)) {
      node.setAttribute("data-remote-src", src.trim())
      node.removeAttribute("src")
    }
    node.removeAttribute("srcset")
    return
  }
  for (const name of MEDIA_SOURCES) {
    const value = node.getAttribute?.(name)
    if (value && (name === "srcset" || isRemoteAddress(value))) node.removeAttribute(name)
  }
})

/**
 * Sanitises rendered Markdown: HTML and MathML only (no SVG), no `style`, `script` or `form`,
 * links that open outside with "noopener noreferrer", and remote images held back behind a
 * click-to-load placeholder. Without DOMPurify support the answer is empty.
 */
export function sanitize(html: string): string {
  if (!purifier?.isSupported) return ""
  const body = purifier.sanitize(html, CONFIG)
  if (!body) return ""
  for (const image of body.querySelectorAll("img[data-remote-src]")) {
    image.replaceWith(createRemoteImagePlaceholder(image))
  }
  return body.innerHTML
}
