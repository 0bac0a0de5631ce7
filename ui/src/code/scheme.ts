// Keeps the renderer's container in the page's light or dark scheme.

function containerOf(host: Element): Element | null {
  return host.querySelector("diffs-container")
}

/** Copies the document's `data-color-scheme` ("dark" or "light") onto the renderer's container. */
export function applyScheme(host: Element) {
  const container = containerOf(host)
  if (!container) return
  const scheme = document.documentElement.getAttribute("data-color-scheme")
  if (scheme === "dark" || scheme === "light") container.setAttribute("data-color-scheme", scheme)
  else container.removeAttribute("data-color-scheme")
}

/** Applies the scheme again on every change of the document's attribute; returns the cleanup. */
export function watchScheme(host: Element): () => void {
  if (typeof MutationObserver === "undefined") return () => {}
  const observer = new MutationObserver(() => applyScheme(host))
  observer.observe(document.documentElement, { attributes: true, attributeFilter: ["data-color-scheme"] })
  return () => observer.disconnect()
}
