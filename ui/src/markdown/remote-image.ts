// Remote images in rendered Markdown do not load by themselves: the sanitiser puts a placeholder
// in their place, and a click on it loads the image.

export const REMOTE_IMAGE = "markdown-image"

/** The placeholder for a held-back image (its address in `data-remote-src`). */
export function createRemoteImagePlaceholder(image: Element): HTMLElement {
  const document = image.ownerDocument
  const address = image.getAttribute("data-remote-src") ?? ""
  const holder = document.createElement("span")
  holder.setAttribute("data-component", REMOTE_IMAGE)
  holder.setAttribute("data-src", address)
  const button = document.createElement("button")
  button.type = "button"
  button.setAttribute("data-slot", "markdown-image-load")
  button.title = address
  button.textContent = image.getAttribute("alt") || address
  holder.append(button)
  return holder
}

/** Replaces a placeholder's button with the image it stands for. */
export function loadRemoteImage(holder: Element): void {
  const button = holder.querySelector('[data-slot="markdown-image-load"]')
  const address = holder.getAttribute("data-src")
  if (!button || !address) return
  const image = holder.ownerDocument.createElement("img")
  image.src = address
  image.alt = button.textContent ?? ""
  button.replaceWith(image)
  holder.setAttribute("data-loaded", "true")
}
