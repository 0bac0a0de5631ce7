import { Blob as NodeBlob } from "node:buffer"
import { describe, expect, it, vi } from "vitest"
import { COPY_BUTTON_SLOT } from "./copy"
import { highlightCodeBlocks } from "./highlight-blocks"
import { renderMathExpressions } from "./math"
import { parseMarkdownInPage } from "./page-parser"
import { patchMarkdown } from "./patch"
import { renderBlocks } from "./render-blocks"
import { sanitize } from "./sanitize"

// jsdom's Blob cannot stream, which the inlined grammar engine needs to unpack itself.
vi.stubGlobal("Blob", NodeBlob)

async function renderedAtOnce(markdown: string): Promise<string> {
  const root = document.createElement("div")
  patchMarkdown(root, sanitize(await highlightCodeBlocks(renderMathExpressions(await parseMarkdownInPage(markdown)))))
  return root.innerHTML
}

async function streamStep(root: HTMLElement, markdown: string) {
  return patchMarkdown(root, (await renderBlocks(await parseMarkdownInPage(markdown))).blocks)
}

const growing = (text: string, steps: number) =>
  Array.from({ length: steps }, (_, step) => text.slice(0, Math.ceil(((step + 1) * text.length) / steps)))

const answer =
  "# Plan\n\nFirst $a_1 + b \\le c$ with `code` and **bold**.\n\n```ts\nconst a = 1\nconst b = \"x\"\n```\n\n" +
  "- one\n- two\n\nSetext heading\n---\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n$$\nx^2\n$$\n\nThe end.\n"

describe("patchMarkdown, streamed", () => {
  it.each([
    ["a growing answer", growing(answer, 40)],
    ["a paragraph that turns into a heading", ["Title", "Title\n", "Title\n--", "Title\n---\n\nbody"]],
    ["a text that shrinks and changes", [answer, answer.slice(0, 60), "Other\n\n```\ncode\n```\n", "Other"]],
  ])("ends every update as a render at once would: %s", async (_name, texts) => {
    const root = document.createElement("div")
    for (const text of texts) {
      await streamStep(root, text)
      expect(root.innerHTML, text).toBe(await renderedAtOnce(text))
    }
  })

  it("patches a growing paragraph and code block in place, keeping earlier nodes and the copy button", async () => {
    const root = document.createElement("div")
    const start = "Intro paragraph.\n\n```ts\nconst a = 1\n```\n\nGrowing"
    await streamStep(root, start)
    const [intro, wrapper, growingParagraph] = [...root.children]
    const button = document.createElement("button")
    button.setAttribute("data-slot", COPY_BUTTON_SLOT)
    wrapper!.append(button)

    const stats = await streamStep(root, `${start} words`)
    expect([...root.children]).toEqual([intro, wrapper, growingParagraph])
    expect(growingParagraph!.textContent).toBe("Growing words")
    expect(stats).toEqual({ added: 0, removed: 0 })

    await streamStep(root, start.replace("const a = 1", "const a = 1\nconst b = 2"))
    expect(root.children[1]).toBe(wrapper)
    expect(wrapper!.querySelector(`[data-slot="${COPY_BUTTON_SLOT}"]`)).toBe(button)
    expect(wrapper!.querySelector("pre")!.textContent).toBe("const a = 1\nconst b = 2\n")
  })
})
