import { describe, expect, it } from "vitest"
import { renderMathExpressions, renderMathInText } from "./math"

const inline = (html: string) => (html.match(/class="katex"/g) ?? []).length
const display = (html: string) => (html.match(/class="katex-display"/g) ?? []).length
const annotation = (html: string) =>
  [...html.matchAll(/<annotation encoding="application\/x-tex">([\s\S]*?)<\/annotation>/g)].map((m) => m[1])

describe("renderMathInText", () => {
  it.each([
    // text, display formulas, inline formulas, TeX sources as KaTeX annotates them
    ["$$x^2$$", 1, 0, ["x^2"]],
    ["before $$\n\\frac{a}{b}\n$$ after", 1, 0, ["\n\\frac{a}{b}\n"]],
    ["$x$ and $y$", 0, 2, ["x", "y"]],
    ["It costs $5 and $10 today.", 0, 1, ["5 and "]],
    ["a \\$ b", 0, 0, []],
    ["$a \\$ b$", 0, 1, ["a \\$ b"]],
    ["$x &lt; y$", 0, 1, ["x &lt; y"]],
    ["$$a$$ then $b$", 1, 1, ["a", "b"]],
    ["$$\\text{\\$}$$ and $c$", 1, 1, ["\\text{\\$}", "c"]],
    ["no maths here", 0, 0, []],
    ["$$ alone", 0, 0, []],
  ])("%j", (text, displays, inlines, sources) => {
    const html = renderMathInText(text)
    expect(display(html)).toBe(displays)
    expect(inline(html) - displays).toBe(inlines)
    expect(annotation(html)).toEqual(sources)
  })

  it("decodes the converter's escapes before KaTeX reads the formula", () => {
    // "<" reaches KaTeX as "<" (rendered as a relation), never as the text "&lt;".
    const html = renderMathInText("$x&lt;y$")
    expect(html).toContain('<mo>&lt;</mo>')
    expect(html).not.toContain("&amp;lt;")
  })

  it("typesets a matrix whose cells the converter separated with &amp;", () => {
    const html = renderMathInText("$$\\begin{pmatrix} a &amp; b \\\\ c &amp; d \\end{pmatrix}$$")
    expect(html).not.toContain("katex-error")
    expect(html.match(/<mtr>/g)).toHaveLength(2)
  })

  it("shows KaTeX's own error rendering for a malformed formula", () => {
    const html = renderMathInText("$\\frac{a$")
    expect(html).toContain("katex-error")
    expect(html).not.toContain("$")
  })

  it("is safe with KaTeX's trust switched off", () => {
    const html = renderMathInText("$\\href{javascript:alert(1)}{x}$")
    // The command is refused and shown as an error, never turned into a link.
    expect(html).not.toMatch(/<a\b|href=/)
    expect(html).toContain('mathcolor="#cc0000"')
  })
})

describe("renderMathExpressions", () => {
  it.each([
    ["<p>$x$</p>", 1],
    ["<pre><code>$x$</code></pre>", 0],
    ['<pre><code class="language-sh">echo $HOME $PATH</code></pre>', 0],
    ["<p>run <code>$x$</code> now</p>", 0],
    ["<p>press <kbd>$</kbd> then <KBD>x$</KBD></p>", 0],
    ["<p><code>$a</code> and <code>b$</code></p>", 0],
    ['<p><a href="https://e.org/$a$b$" class="external-link">link</a></p>', 0],
    ['<p><img alt="$x$" src="i.png"> $y$</p>', 1],
    ["<p>$a <em>b</em> c$</p>", 0],
  ])("%s has %i formula(s)", (html, count) => {
    const out = renderMathExpressions(html)
    expect(inline(out)).toBe(count)
    if (count === 0) expect(out).toBe(html)
  })

  it("keeps attributes intact when a link names prices", () => {
    const html = '<p>See <a href="https://shop.test/?p=$5" title="$5 and $6">deal</a> at $7 and $8</p>'
    const out = renderMathExpressions(html)
    expect(out).toContain('href="https://shop.test/?p=$5" title="$5 and $6"')
    expect(annotation(out)).toEqual(["7 and "])
  })
})
