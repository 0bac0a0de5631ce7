import { describe, expect, it } from "vitest"
import { splitBlocks } from "./blocks"

describe("splitBlocks", () => {
  it.each([
    ["<p>a</p>\n<p>b</p>\n", ["<p>a</p>\n", "<p>b</p>\n"]],
    ["<ul>\n<li>a</li>\n</ul>\n<hr />\n", ["<ul>\n<li>a</li>\n</ul>\n", "<hr />\n"]],
    ['<pre><code class="language-ts">a\n\nb\n</code></pre>\n<p>c</p>', ['<pre><code class="language-ts">a\n\nb\n</code></pre>\n', "<p>c</p>"]],
    ["<script>if (a < b) { x('</p>\\n') }\n</script>\n<p>d</p>\n", ["<script>if (a < b) { x('</p>\\n') }\n</script>\n", "<p>d</p>\n"]],
    ['<p title="a>\nb">x</p>\n', ['<p title="a>\nb">x</p>\n']],
    ["<!-- a\n<div> -->\n<p>e</p>\n", ["<!-- a\n<div> -->\n", "<p>e</p>\n"]],
    ["<div>\n</span>\n<p>f</p>\n</div>\n<p>g</p>\n", ["<div>\n</span>\n<p>f</p>\n</div>\n", "<p>g</p>\n"]],
    ["<div>\nnever closed\n<p>h</p>\n", ["<div>\nnever closed\n<p>h</p>\n"]],
    ["text only", ["text only"]],
    ["", []],
  ])("%j", (html, pieces) => {
    expect(splitBlocks(html)).toEqual(pieces)
    expect(splitBlocks(html).join("")).toBe(html)
  })
})
