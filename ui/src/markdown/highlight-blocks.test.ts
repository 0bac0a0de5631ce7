import { Blob as NodeBlob } from "node:buffer"
import { describe, expect, it, vi } from "vitest"
import { highlightCodeBlocks } from "./highlight-blocks"

// jsdom's Blob cannot stream, which the inlined grammar engine needs to unpack itself.
vi.stubGlobal("Blob", NodeBlob)

const blocks = (html: string) => {
  const host = document.createElement("div")
  host.innerHTML = html
  return [...host.querySelectorAll("pre")]
}

describe("highlightCodeBlocks", () => {
  it("answers HTML without code blocks unchanged", async () => {
    const html = "<p>no <code>code</code> here</p><pre class=\"x\"><code>kept</code></pre>"
    expect(await highlightCodeBlocks(html)).toBe(html)
  })

  it.each([
    ['<pre><code class="language-ts">const a: number = 1</code></pre>', "typescript"],
    ['<pre><code class="language-no-such">plain words</code></pre>', "text"],
    ['<pre><code class="language-">plain words</code></pre>', "text"],
    ["<pre><code>plain words</code></pre>", "text"],
  ])("%s is highlighted as %s", async (html, language) => {
    const [pre] = blocks(await highlightCodeBlocks(html))
    expect(pre?.className).toBe("shiki Ferncast")
    const coloured = pre!.querySelectorAll('span[style*="var(--syntax-"]').length
    if (language === "text") expect(coloured).toBe(0)
    else expect(coloured).toBeGreaterThan(0)
  })

  it("decodes each reference once, so a literal &quot; stays literal", async () => {
    const html = '<pre><code class="language-html">&lt;a title=&quot;x&quot;&gt; &amp;quot; &amp;amp;</code></pre>'
    const [pre] = blocks(await highlightCodeBlocks(html))
    expect(pre?.textContent).toBe('<a title="x"> &quot; &amp;')
  })

  it("highlights identical blocks both, each in its place", async () => {
    const block = '<pre><code class="language-js">let x = 1\n</code></pre>'
    const out = await highlightCodeBlocks(`<p>one</p>${block}<p>two $&amp; $1</p>${block}<p>end</p>`)
    const pres = blocks(out)
    expect(pres).toHaveLength(2)
    expect(pres.map((pre) => pre.className)).toEqual(["shiki Ferncast", "shiki Ferncast"])
    // The text between is inserted literally: "$&" and "$1" are not replacement patterns.
    expect(out).toMatch(/<p>one<\/p><pre[^]*<p>two \$&amp; \$1<\/p><pre[^]*<p>end<\/p>$/)
  })
})
