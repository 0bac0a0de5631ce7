import morphdom from "morphdom"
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

/**
 * Patches the root's children to match the HTML, keeping every node that did not change:
 * unchanged paragraphs, typeset maths and wrapped code blocks keep their nodes, so selection,
 * focus and scroll survive a streamed update.
 *
 * Code blocks are paired by their order: the live wrapper of the n-th block (with its copy
 * button) stays for the n-th block of the new HTML, and its `pre` is patched only when it
 * differs. A wrapper whose block left the text goes with it. A remote image the reader loaded
 * stays loaded while the text still shows it.
 */
export function patchMarkdown(root: HTMLElement, html: string): PatchStats {
  // Parsed inert: nothing in a template loads or runs.
  const template = root.ownerDocument.createElement("template")
  template.innerHTML = `<div>${html}</div>`
  const next = template.content.firstElementChild!
  wrapCodeBlocks(next)

  const keys = new WeakMap<Node, string>()
  const keyWrappers = (container: Element) =>
    container
      .querySelectorAll(`[data-component="${CODE_WRAPPER}"]`)
      .forEach((wrapper, index) => keys.set(wrapper, `code-${index}`))
  keyWrappers(root)
  keyWrappers(next)

  const stats: PatchStats = { added: 0, removed: 0 }
  morphdom(root, next, {
    childrenOnly: true,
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
  })
  return stats
}
