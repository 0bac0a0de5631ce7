// `Font`: puts the font faces and the preload links of the two faces the first screen uses into
// the document head, and takes them out again when it goes.

import { onCleanup } from "solid-js"
import { FONT_FACES, fontFaceCss } from "./faces"

export function Font() {
  const style = document.createElement("style")
  style.setAttribute("data-component", "font")
  style.textContent = fontFaceCss()
  const links = FONT_FACES.filter((face) => face.preload && "url" in face.source).map((face) => {
    const link = document.createElement("link")
    link.setAttribute("rel", "preload")
    link.setAttribute("as", "font")
    link.setAttribute("type", "font/woff2")
    link.setAttribute("crossorigin", "anonymous")
    link.setAttribute("href", (face.source as { url: string }).url)
    return link
  })
  document.head.append(style, ...links)
  onCleanup(() => {
    style.remove()
    for (const link of links) link.remove()
  })
  return null
}
