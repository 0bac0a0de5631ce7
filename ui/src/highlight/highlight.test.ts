import { Blob as NodeBlob } from "node:buffer"
import { describe, expect, it, vi } from "vitest"
import { FERNCAST_THEME, getSharedHighlighter, highlightCode, loadLanguage, resolveLanguage } from "."

// jsdom's Blob cannot stream, which the inlined grammar engine needs to unpack itself.
vi.stubGlobal("Blob", NodeBlob)

describe("resolveLanguage", () => {
  it.each([
    ["ts", "typescript"],
    ["TypeScript", "typescript"],
    ["py", "python"],
    ["sh", "shellscript"],
    ["", "text"],
    [undefined, "text"],
    ["no-such-language", "text"],
    ["txt", "text"],
  ])("%s is %s", (name, id) => {
    expect(resolveLanguage(name)).toBe(id)
  })
})

describe("shared highlighter", () => {
  it("is one instance, loads grammars on demand and shares concurrent loads", async () => {
    const [a, b] = await Promise.all([getSharedHighlighter(), getSharedHighlighter()])
    expect(a).toBe(b)
    expect(a.getLoadedLanguages()).not.toContain("rust")
    await Promise.all([loadLanguage("rs"), loadLanguage("rust")])
    expect(a.getLoadedLanguages()).toContain("rust")
    expect(a.getLoadedThemes()).toEqual([FERNCAST_THEME])
  })

  it("colours tokens with CSS variables and leaves the pre without a tab index", async () => {
    const html = await highlightCode('// note\nconst a = "x"', "js")
    expect(html).toContain("var(--syntax-comment)")
    expect(html).toContain("var(--syntax-string)")
    expect(html).toContain("var(--syntax-keyword)")
    expect(html).not.toContain("tabindex")
    expect(html).toMatch(/^<pre class="shiki Ferncast"/)
  })

  it("keeps the text of an unknown language literal", async () => {
    const html = await highlightCode("say &quot;hi&quot; <b>", "no-such-language")
    expect(html).toContain("&#x26;quot;hi&#x26;quot;")
    expect(html).toContain("&#x3C;b>")
  })
})
