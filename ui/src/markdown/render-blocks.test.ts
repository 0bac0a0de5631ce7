import { Blob as NodeBlob } from "node:buffer"
import { describe, expect, it, vi } from "vitest"
import { highlightCodeBlocks } from "./highlight-blocks"
import { renderMathExpressions } from "./math"
import { parseMarkdownInPage } from "./page-parser"
import { renderBlocks } from "./render-blocks"
import { sanitize } from "./sanitize"

// jsdom's Blob cannot stream, which the inlined grammar engine needs to unpack itself.
vi.stubGlobal("Blob", NodeBlob)

const whole = async (html: string) => sanitize(await highlightCodeBlocks(renderMathExpressions(html)))

const documents: Record<string, string> = {
  "paragraphs, maths and a list": "# Title\n\nSome $a < b$ and $$x^2$$ text.\n\n- one\n- two [link](https://e.org)\n",
  "code in two languages and one unknown": "```ts\nconst a = \"&quot;\"\n```\n\ntext\n\n```zorblang\n<b>x</b>\n```\n\n```\nplain\n```\n",
  "a code block in a list item": "1. step\n\n   ```sh\n   ls -l\n   ```\n2. next\n",
  "raw HTML across lines": '<div title="a\nb">\n<script>alert(1)</script>\n\n<img src="https://e.org/x.png">\n</div>\n\nafter $y$\n',
  "a table and a quote": "| a | b |\n|---|---|\n| $1$ | `$2$` |\n\n> quoted $z$\n",
}

describe("renderBlocks", () => {
  it.each(Object.entries(documents))("gives what rendering the whole document gives: %s", async (_name, markdown) => {
    const converted = await parseMarkdownInPage(markdown)
    const { blocks, complete } = await renderBlocks(converted)
    expect(complete).toBe(true)
    expect(blocks.join("")).toBe(await whole(converted))
    // Again, from the memo.
    expect((await renderBlocks(converted)).blocks.join("")).toBe(await whole(converted))
  })

  it("holds back only a trailing code block from highlighting, still sanitised", async () => {
    const converted = await parseMarkdownInPage("Intro $x$\n\n```html\n<script>alert(1)</script>\nmore")
    const held = await renderBlocks(converted, { holdOpenCode: true })
    expect(held.complete).toBe(false)
    const host = document.createElement("div")
    host.innerHTML = held.blocks.join("")
    expect(host.querySelector(".katex")).not.toBeNull()
    expect(host.querySelector("pre")?.className).toBe("")
    expect(host.querySelector("pre code")?.textContent).toBe("<script>alert(1)</script>\nmore\n")
    expect(host.querySelector("script")).toBeNull()

    const full = await renderBlocks(converted)
    expect(full.blocks.join("")).toBe(await whole(converted))
    expect(full.blocks.join("")).toContain('class="shiki')
  })

  it("highlights as usual when the last block is not a bare code block", async () => {
    const converted = await parseMarkdownInPage("- item\n\n  ```ts\n  const a = 1\n")
    const { blocks, complete } = await renderBlocks(converted, { holdOpenCode: true })
    expect(complete).toBe(true)
    expect(blocks.join("")).toBe(await whole(converted))
  })
})
