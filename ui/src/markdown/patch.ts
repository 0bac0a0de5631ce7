import morphdom from "morphdom"
import { splitBlocks } from "./blocks"
import { CODE_WRAPPER, COPY_BUTTON_SLOT } from "./copy"
import { REMOTE_IMAGE } from "./remote-image"

export interface PatchStats {
  added: number
  removed: number
}

const isElement = (node: Node): node is Element => node.nodeType === 1

function wrapCodeBlocks(container: Element) {
  for (const pre of container.querySelectorAll("pre")) {
    const wrapper = container.ownerDocument.createElement("div")
    wrapper.setAttribute("data-component", CODE_WRAPPER)
    pre.replaceWith(wrapper)
    wrapper.append(pre)
  }
}

// Parsed top-level blocks by their markup, so that an update parses only the blocks it changed
// and clones the rest. Bounded, oldest first out.
const FRAGMENT_MEMO_LIMIT = 200
const fragments = new Map<string, DocumentFragment>()

function parsedBlock(document: Document, markup: string): DocumentFragment {
  let fragment = fragments.get(markup)
  if (!fragment) {
    // Parsed inert: nothing in a template loads or runs.
    const template = document.createElement("template")
    template.innerHTML = markup
    fragment = template.content
    fragments.set(markup, fragment)
    if (fragments.size > FRAGMENT_MEMO_LIMIT) fragments.delete(fragments.keys().next().value!)
  }
  return fragment.cloneNode(true) as DocumentFragment
}

interface Shown {
  pieces: string[]
  /** Top-level nodes each piece gave (a code block's wrapper stands for its `pre`). */
  counts: number[]
}

// What each root shows, by top-level piece, so an update leaves the unchanged leading pieces
// alone entirely and morphs only the pieces from the first change on.
const shown = new WeakMap<HTMLElement, Shown>()

/**
 * Patches the root's children to match the HTML (a whole document, or its top-level blocks as
 * `renderBlocks` gives them), keeping every node that did not change: unchanged paragraphs,
 * typeset maths and wrapped code blocks keep their nodes, so selection, focus and scroll survive
 * a streamed update.
 *
 * Code blocks are paired by their order: the live wrapper of the n-th block (with its copy
 * button) stays for the n-th block of the new HTML, and its `pre` is patched only when it
 * differs. A wrapper whose block left the text goes with it. A remote image the reader loaded
 * stays loaded while the text still shows it.
 */
export function patchMarkdown(root: HTMLElement, html: string | readonly string[]): PatchStats {
  const document = root.ownerDocument
  const pieces = typeof html === "string" ? splitBlocks(html) : html
  const before = shown.get(root)
  let kept = 0
  let keptNodes = 0
  if (before && before.counts.reduce((sum, count) => sum + count, 0) === root.childNodes.length) {
    while (kept < pieces.length && kept < before.pieces.length && pieces[kept] === before.pieces[kept]) {
      keptNodes += before.counts[kept]!
      kept++
    }
  }

  const holder = document.createElement("template")
  holder.innerHTML = "<div></div>"
  const next = holder.content.firstElementChild!
  const counts = before && kept > 0 ? before.counts.slice(0, kept) : []
  for (const piece of pieces.slice(kept)) {
    const fragment = parsedBlock(document, piece)
    counts.push(fragment.childNodes.length)
    next.append(fragment)
  }
  wrapCodeBlocks(next)

  // The changed nodes are morphed where they stand, one top-level node against its counterpart,
  // as long as the two are of one kind: a growing block is patched in the live tree, keeping its
  // layout. From the first pair that differs in kind, the rest is morphed apart from the kept
  // nodes and put back after them.
  const stats: PatchStats = { added: 0, removed: 0 }
  const live = [...root.childNodes].slice(keptNodes)
  const fresh = [...next.childNodes]
  let same = 0
  while (same < live.length && same < fresh.length && morphInPlace(live[same]!, fresh[same]!, stats)) same++
  if (same < live.length || same < fresh.length) {
    const tail = document.createElement("div")
    tail.append(...live.slice(same))
    const rest = document.createElement("div")
    rest.append(...fresh.slice(same))
    morphChildren(tail, rest, stats)
    root.append(...tail.childNodes)
  }
  shown.set(root, { pieces: [...pieces], counts })
  return stats
}

const isCodeWrapper = (node: Node) => isElement(node) && node.getAttribute("data-component") === CODE_WRAPPER

function morphInPlace(from: ChildNode, to: ChildNode, stats: PatchStats): boolean {
  if (from.nodeType !== to.nodeType || from.nodeName !== to.nodeName) return false
  if (!isElement(from) || !isElement(to)) {
    if (from.nodeValue !== to.nodeValue) from.nodeValue = to.nodeValue
    return true
  }
  if (isCodeWrapper(from) !== isCodeWrapper(to)) return false
  if (isCodeWrapper(from)) {
    // The wrapper and its copy button stay; only the code is patched.
    const livePre = [...from.children].find((child) => child.localName === "pre")
    const newPre = to.firstElementChild
    if (!livePre || !newPre) return false
    morphdom(livePre, newPre, morphOptions(livePre, newPre, stats))
    return true
  }
  morphdom(from, to, morphOptions(from, to, stats))
  return true
}

function morphChildren(live: Element, next: Element, stats: PatchStats) {
  morphdom(live, next, { ...morphOptions(live, next, stats), childrenOnly: true })
}

function morphOptions(live: Element, next: Element, stats: PatchStats): Parameters<typeof morphdom>[2] {
  // Code wrappers are keyed by their order on each side, so the n-th stays for the n-th.
  const keys = new WeakMap<Node, string>()
  const keyWrappers = (container: Element) =>
    container
      .querySelectorAll(`[data-component="${CODE_WRAPPER}"]`)
      .forEach((wrapper, index) => keys.set(wrapper, `code-${index}`))
  keyWrappers(live)
  keyWrappers(next)

  return {
    getNodeKey: (node) => keys.get(node),
    onBeforeElUpdated(from, to) {
      if (from.getAttribute("data-component") === REMOTE_IMAGE && from.hasAttribute("data-loaded")) {
        return from.getAttribute("data-src") !== to.getAttribute("data-src")
      }
      return !from.isEqualNode(to)
    },
    onBeforeNodeDiscarded: (node) => !(isElement(node) && node.getAttribute("data-slot") === COPY_BUTTON_SLOT),
    onNodeAdded(node) {
      stats.added++
      return node
    },
    onNodeDiscarded() {
      stats.removed++
    },
  }
}
