// The stand-in's `markdown` script word: an answer that exercises every part of the Markdown
// view, streamed in chunks, whose maths and code go through the page's passes cleanly; and `journey`, the
// whole default turn answered with the same showcase.

import { mkdtempSync, realpathSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { highlightCodeBlocks } from "../../ui/src/markdown/highlight-blocks"
import { renderMathExpressions } from "../../ui/src/markdown/math"
import { parseMarkdownInPage } from "../../ui/src/markdown/page-parser"
import { createFerncastClient, type GlobalEvent, type TextPart } from "../../web/src/sdk"
import { sleep, type Standin, startStandin } from "./standin"

let standin: Standin
let project = ""

beforeAll(async () => {
  standin = await startStandin({ LARKSPAN_STANDIN_CHUNK_MS: "1" })
  project = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-markdown-")))
})
afterAll(async () => {
  await standin?.dispose()
  if (project) rmSync(project, { recursive: true, force: true })
})

describe("the markdown script word", () => {
  it("streams an answer with every kind of Markdown, raw HTML included", async () => {
    const sdk = createFerncastClient({ baseUrl: standin.baseUrl, fetch: standin.fetch, directory: project, throwOnError: true })
    const { data: session } = await sdk.session.create({ title: "Markdown" })

    const controller = new AbortController()
    const events: GlobalEvent[] = []
    const global = createFerncastClient({ baseUrl: standin.baseUrl, fetch: standin.fetch })
    const { stream } = await global.global.event({ signal: controller.signal })
    const reading = (async () => {
      for await (const item of stream) events.push(item)
    })().catch(() => {})
    await sleep(200)

    const { data: answer } = await sdk.session.prompt({
      sessionID: session.id,
      agent: "build",
      parts: [{ type: "text", text: "show me markdown" }],
    })
    const text = answer.parts.filter((p): p is TextPart => p.type === "text").map((p) => p.text).join("")
    expect(answer.parts.map((p) => p.type)).toEqual(["step-start", "text", "step-finish"])

    for (const piece of [
      "# Markdown showcase",
      "- Nested items",
      "| Language | Highlighted | Note |",
      "```ts\n",
      "```python\n",
      "```zorblang\n",
      "> Make it work, make it right, make it fast.\n",
      "$x<y$",
      "\\begin{pmatrix} a & b \\\\\\\\ c & d \\end{pmatrix}",
      "[link to the docs](https://example.com/docs",
      "<script>",
      '<img src="https://images.example.com/diagram.png"',
      '<a href="/">',
    ]) {
      expect(text).toContain(piece)
    }

    // It streamed: the text part grew over several events.
    const textPart = answer.parts.find((p) => p.type === "text")!
    await sleep(200)
    controller.abort()
    await reading
    const growth = events.filter(
      (e) =>
        e.payload.type.startsWith("message.part.") &&
        JSON.stringify(e.payload.properties).includes(textPart.id),
    )
    expect(growth.length).toBeGreaterThan(5)

    // The page's passes: three formulas typeset without error, three code blocks highlighted.
    const html = await highlightCodeBlocks(renderMathExpressions(await parseMarkdownInPage(text)))
    expect(html.match(/class="katex"/g)).toHaveLength(3)
    expect(html).not.toContain("katex-error")
    expect(html.match(/<pre class="shiki Ferncast"/g)).toHaveLength(3)
  })

  it("with 'journey', runs the whole default turn and answers with the same showcase", async () => {
    const sdk = createFerncastClient({ baseUrl: standin.baseUrl, fetch: standin.fetch, directory: project, throwOnError: true })
    const { data: session } = await sdk.session.create({ title: "Journey" })
    const { data: answer } = await sdk.session.prompt({
      sessionID: session.id,
      agent: "build",
      parts: [{ type: "text", text: "a journey through everything" }],
    })
    const tools = answer.parts.flatMap((p) => (p.type === "tool" ? [p.tool] : []))
    expect(answer.parts[1]?.type).toBe("reasoning")
    expect(tools).toEqual(expect.arrayContaining(["bash", "edit"]))
    const text = answer.parts.filter((p): p is TextPart => p.type === "text").map((p) => p.text).join("")
    expect(text).toContain("# Markdown showcase")
    expect(text).toContain("```ts\n")
  })
})
