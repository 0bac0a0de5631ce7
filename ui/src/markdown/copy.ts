import { icons } from "../icon/icons"

export const CODE_WRAPPER = "markdown-code"
export const COPY_BUTTON_SLOT = "markdown-copy-button"
const RESTORE_MS = 2000

export interface CopyLabels {
  copy: string
  copied: string
}

const isWrapper = (element: Element | null): element is HTMLElement =>
  element?.getAttribute("data-component") === CODE_WRAPPER

/** An icon of the kit's table: a `div` with `data-component` "icon" around a 20×20 drawing. */
export function createIcon(svgInner: string, slot: string, document: Document = globalThis.document): HTMLElement {
  const icon = document.createElement("div")
  icon.setAttribute("data-component", "icon")
  icon.setAttribute("data-size", "small")
  icon.setAttribute("data-slot", slot)
  const svg = document.createElementNS("http://www.w3.org/2000/svg", "svg")
  svg.setAttribute("data-slot", "icon-svg")
  svg.setAttribute("fill", "none")
  svg.setAttribute("viewBox", "0 0 20 20")
  svg.setAttribute("aria-hidden", "true")
  // The kit's own static drawings, never text from outside.
  svg.innerHTML = svgInner
  icon.append(svg)
  return icon
}

export function setCopyState(button: HTMLElement, labels: CopyLabels, copied: boolean): void {
  if (copied) button.setAttribute("data-copied", "true")
  else button.removeAttribute("data-copied")
  const label = copied ? labels.copied : labels.copy
  button.setAttribute("aria-label", label)
  button.setAttribute("title", label)
}

export function createCopyButton(labels: CopyLabels, document: Document = globalThis.document): HTMLButtonElement {
  const button = document.createElement("button")
  button.type = "button"
  button.setAttribute("data-component", "icon-button")
  button.setAttribute("data-variant", "secondary")
  button.setAttribute("data-size", "small")
  button.setAttribute("data-slot", COPY_BUTTON_SLOT)
  button.append(createIcon(icons.copy, "copy-icon", document), createIcon(icons.check, "check-icon", document))
  setCopyState(button, labels, false)
  return button
}

/**
 * Gives every code block under the root its wrapper and copy button (a block already wrapped
 * keeps its wrapper; a wrapper without a button gets one) and handles copy clicks. Returns the
 * undo, which removes the listener and cancels pending restores.
 */
export function setupCodeCopy(root: HTMLElement, labels: CopyLabels): () => void {
  const document = root.ownerDocument
  for (const pre of root.querySelectorAll("pre")) {
    let wrapper = pre.parentElement
    if (!isWrapper(wrapper)) {
      wrapper = document.createElement("div")
      wrapper.setAttribute("data-component", CODE_WRAPPER)
      pre.replaceWith(wrapper)
      wrapper.append(pre)
    }
    if (!wrapper.querySelector(`:scope > [data-slot="${COPY_BUTTON_SLOT}"]`)) {
      wrapper.append(createCopyButton(labels, document))
    }
  }
  // Old buttons take the current texts (a language change reaches them) in their own state.
  for (const button of root.querySelectorAll<HTMLElement>(`[data-slot="${COPY_BUTTON_SLOT}"]`)) {
    setCopyState(button, labels, button.getAttribute("data-copied") === "true")
  }

  const restores = new Map<HTMLElement, ReturnType<typeof setTimeout>>()
  const onClick = (event: MouseEvent) => {
    const target = event.target
    if (!(target instanceof Element)) return
    const button = target.closest<HTMLElement>(`[data-slot="${COPY_BUTTON_SLOT}"]`)
    if (!button || !root.contains(button)) return
    const code = button.closest(`[data-component="${CODE_WRAPPER}"]`)?.querySelector("code")
    const text = code?.textContent ?? ""
    const clipboard = globalThis.navigator?.clipboard
    if (!text || !clipboard) return
    void clipboard.writeText(text).then(
      () => {
        setCopyState(button, labels, true)
        clearTimeout(restores.get(button))
        restores.set(
          button,
          setTimeout(() => {
            restores.delete(button)
            setCopyState(button, labels, false)
          }, RESTORE_MS),
        )
      },
      () => {
        // A refused clipboard leaves the button as it was.
      },
    )
  }
  root.addEventListener("click", onClick)
  return () => {
    root.removeEventListener("click", onClick)
    for (const timer of restores.values()) clearTimeout(timer)
    restores.clear()
  }
}
