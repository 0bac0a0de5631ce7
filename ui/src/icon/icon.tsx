import { type ComponentProps, createRenderEffect, splitProps } from "solid-js"
import { icons } from "./icons"

export type IconSize = "normal" | "small" | "medium" | "large"

export interface IconProps extends ComponentProps<"span"> {
  /** A name from the icon table; a name it lacks draws an empty icon. */
  name: string
  size?: IconSize
}

const SVG_NAMESPACE = "http://www.w3.org/2000/svg"

function drawing(name: string): string {
  return Object.hasOwn(icons, name) ? icons[name as keyof typeof icons] : ""
}

// Each drawing is parsed once and cloned after that: parsing the markup again for every icon
// drawn (a turn's copy button, a row's buttons) cost more than building the rest of the button.
const parsed = new Map<string, DocumentFragment>()

function drawingNodes(name: string): DocumentFragment {
  let template = parsed.get(name)
  if (!template) {
    const svg = document.createElementNS(SVG_NAMESPACE, "svg")
    // The table is the kit's own static markup, never text from outside.
    svg.innerHTML = drawing(name)
    template = document.createDocumentFragment()
    template.append(...Array.from(svg.childNodes))
    parsed.set(name, template)
  }
  return template.cloneNode(true) as DocumentFragment
}

export function Icon(props: IconProps) {
  const [local, rest] = splitProps(props, ["name", "size"])
  let svg!: SVGSVGElement
  const view = (
    <span data-component="icon" data-size={local.size ?? "normal"} {...rest}>
      <svg ref={svg} data-slot="icon-svg" viewBox="0 0 20 20" fill="none" aria-hidden="true" />
    </span>
  )
  createRenderEffect(() => svg.replaceChildren(drawingNodes(local.name)))
  return view
}
