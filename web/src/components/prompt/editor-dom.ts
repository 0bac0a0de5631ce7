// The editor's DOM and the prompt: writing parts into the editable element, reading them back,
// and caret offsets. The normal form holds only text nodes, line breaks and pills; an empty line
// is a text node of one zero-width space so that the caret can stand on it. Offsets count text
// without zero-width spaces, 1 per line break and a pill's text length.

import { type ContentPart, emptyPrompt, type Prompt, type PromptPart } from "../../context/prompt/types"

export const ZWSP = "\u200B"

export function isPill(node: Node): node is HTMLElement {
  if (node.nodeType !== Node.ELEMENT_NODE) return false
  const type = (node as HTMLElement).dataset.type
  return type === "file" || type === "agent"
}

const isBreak = (node: Node) => node.nodeName === "BR"
const isText = (node: Node): node is Text => node.nodeType === Node.TEXT_NODE

function withoutZwsp(text: string): string {
  return text.includes(ZWSP) ? text.replaceAll(ZWSP, "") : text
}

export function nodeLength(node: Node): number {
  if (isText(node)) return withoutZwsp(node.data).length
  if (isBreak(node)) return 1
  if (isPill(node)) return node.textContent?.length ?? 0
  let length = 0
  for (const child of Array.from(node.childNodes)) length += nodeLength(child)
  return length
}

/** The raw index in `text` after `count` visible characters, stepping over zero-width spaces. */
function rawIndex(text: string, count: number): number {
  let raw = 0
  let seen = 0
  while (raw < text.length && (seen < count || text[raw] === ZWSP)) {
    if (text[raw] !== ZWSP) seen++
    raw++
  }
  return raw
}

export function createTextFragment(text: string): DocumentFragment {
  const fragment = document.createDocumentFragment()
  const lines = text.split("\n")
  lines.forEach((line, index) => {
    if (line) fragment.append(document.createTextNode(line))
    else if (lines.length > 1) fragment.append(document.createTextNode(ZWSP))
    if (index < lines.length - 1) fragment.append(document.createElement("br"))
  })
  return fragment
}

export function createPill(part: Extract<ContentPart, { type: "file" | "agent" }>): HTMLElement {
  const pill = document.createElement("span")
  pill.contentEditable = "false"
  pill.dataset.type = part.type
  if (part.type === "file") pill.dataset.path = part.path
  else pill.dataset.name = part.name
  pill.dataset.slot = "prompt-pill"
  pill.textContent = part.content
  return pill
}

export function renderEditor(editor: HTMLElement, parts: readonly PromptPart[]) {
  editor.replaceChildren()
  for (const part of parts) {
    if (part.type === "text") editor.append(createTextFragment(part.content))
    else if (part.type === "file" || part.type === "agent") editor.append(createPill(part))
  }
}

export function parseFromDOM(editor: HTMLElement): Prompt {
  const parts: Prompt = []
  let buffer = ""
  let position = 0

  const flush = () => {
    const text = withoutZwsp(buffer.replace(/\r\n?/g, "\n"))
    buffer = ""
    if (!text) return
    parts.push({ type: "text", content: text, start: position, end: position + text.length })
    position += text.length
  }

  const visit = (node: Node, topLevel: boolean, last: boolean) => {
    if (isText(node)) buffer += node.data
    else if (isBreak(node)) buffer += "\n"
    else if (isPill(node)) {
      flush()
      const content = node.textContent ?? ""
      const start = position
      position += content.length
      if (node.dataset.type === "file") parts.push({ type: "file", path: node.dataset.path ?? "", content, start, end: position })
      else parts.push({ type: "agent", name: node.dataset.name ?? "", content, start, end: position })
    } else if (node.nodeType === Node.ELEMENT_NODE) {
      const children = Array.from(node.childNodes)
      children.forEach((child) => visit(child, false, false))
      if (topLevel && !last && (node.nodeName === "DIV" || node.nodeName === "P")) buffer += "\n"
    }
  }

  const children = Array.from(editor.childNodes)
  children.forEach((child, index) => visit(child, true, index === children.length - 1))
  flush()
  return parts.length > 0 ? parts : emptyPrompt()
}

export function isNormalizedEditor(editor: HTMLElement): boolean {
  const children = Array.from(editor.childNodes)
  return children.every((child, index) => {
    if (isPill(child) || isBreak(child)) return true
    if (!isText(child)) return false
    if (!child.data.includes(ZWSP)) return true
    if (child.data !== ZWSP) return false
    const previous = children[index - 1]
    const next = children[index + 1]
    return (previous !== undefined && isBreak(previous)) || (index === 0 && next !== undefined && isBreak(next))
  })
}

/** The offset of a DOM position (container and offset) counted from the editor's start. */
export function offsetOf(editor: HTMLElement, container: Node, offset: number): number {
  if (container === editor) {
    let total = 0
    const children = Array.from(editor.childNodes)
    for (let index = 0; index < Math.min(offset, children.length); index++) total += nodeLength(children[index]!)
    return total
  }
  let total = 0
  let found = false
  const visit = (node: Node) => {
    if (found) return
    if (node === container) {
      found = true
      if (isText(node)) total += withoutZwsp(node.data.slice(0, offset)).length
      else total += offsetOf(node as HTMLElement, node, offset)
      return
    }
    if (isPill(node) && node.contains(container)) {
      found = true
      total += nodeLength(node)
      return
    }
    if (isText(node) || isBreak(node) || isPill(node)) {
      total += nodeLength(node)
      return
    }
    for (const child of Array.from(node.childNodes)) visit(child)
  }
  for (const child of Array.from(editor.childNodes)) visit(child)
  return total
}

export function getCursorPosition(editor: HTMLElement): number {
  const selection = window.getSelection()
  if (!selection || selection.rangeCount === 0) return 0
  const range = selection.getRangeAt(0)
  if (!editor.contains(range.startContainer)) return 0
  return offsetOf(editor, range.startContainer, range.startOffset)
}

/** The DOM position of an offset: inside a text node, or before or after a pill or line break. */
export function locate(root: Node, offset: number): { node: Node; offset: number } {
  let remaining = Math.max(0, offset)
  const children = Array.from(root.childNodes)
  for (let index = 0; index < children.length; index++) {
    const child = children[index]!
    const length = nodeLength(child)
    if (isText(child)) {
      if (remaining <= length) return { node: child, offset: rawIndex(child.data, remaining) }
    } else if (isBreak(child) || isPill(child)) {
      if (remaining === 0) return { node: root, offset: index }
      if (remaining <= length) {
        const next = children[index + 1]
        if (isBreak(child) && next && isText(next)) return { node: next, offset: rawIndex(next.data, 0) }
        return { node: root, offset: index + 1 }
      }
    } else if (remaining <= length) {
      return locate(child, remaining)
    }
    remaining -= length
  }
  const last = children.at(-1)
  if (last && isText(last)) return { node: last, offset: last.data.length }
  return { node: root, offset: children.length }
}

export function setCursorPosition(editor: HTMLElement, offset: number) {
  const selection = window.getSelection()
  if (!selection) return
  const place = locate(editor, offset)
  // Already there (an editor emptied around the caret keeps it at its start): setting the same
  // selection again would only force a layout.
  if (selection.rangeCount === 1 && selection.isCollapsed && selection.anchorNode === place.node && selection.anchorOffset === place.offset)
    return
  const range = document.createRange()
  range.setStart(place.node, place.offset)
  range.collapse(true)
  selection.removeAllRanges()
  selection.addRange(range)
}

export function setRangeEdge(editor: HTMLElement, range: Range, edge: "start" | "end", offset: number) {
  const place = locate(editor, offset)
  if (edge === "start") range.setStart(place.node, place.offset)
  else range.setEnd(place.node, place.offset)
}

/** Whether the selection lies in the editor. */
export function selectionInside(editor: HTMLElement): boolean {
  const selection = window.getSelection()
  return !!selection && selection.rangeCount > 0 && editor.contains(selection.getRangeAt(0).startContainer)
}

/** Scrolls the editor's box so that the caret keeps `margin` pixels from its top and bottom. */
export function keepCaretVisible(scroller: HTMLElement, margin = 12) {
  const selection = window.getSelection()
  if (!selection || selection.rangeCount === 0) return
  const range = selection.getRangeAt(0)
  if (!scroller.contains(range.startContainer)) return
  let rect = range.getBoundingClientRect()
  if (rect.height === 0 && rect.top === 0) {
    const node = range.startContainer
    const element = isText(node) ? node.parentElement : (node as Element)
    const child = element && !isText(node) ? (element.childNodes[range.startOffset] as Element | undefined) : undefined
    const target = child?.getBoundingClientRect ? child : element
    if (!target) return
    rect = target.getBoundingClientRect()
  }
  const box = scroller.getBoundingClientRect()
  if (rect.top < box.top + margin) scroller.scrollTop -= box.top + margin - rect.top
  else if (rect.bottom > box.bottom - margin) scroller.scrollTop += rect.bottom - (box.bottom - margin)
}
