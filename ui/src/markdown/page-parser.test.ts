import { readFileSync } from "node:fs"
import { join } from "node:path"
import { describe, expect, it } from "vitest"
import { escapeHref, parseMarkdownInPage } from "./page-parser"

// The shell's own output for the fixture (its C++ test checks the same two files).
const fixture = (name: string) =>
  readFileSync(join(process.cwd(), "tests/cpp/fixtures/markdown", name), "utf8")

/** A canonical form of a document: elements with sorted attributes, no blank text between them. */
function canonical(html: string): string {
  const template = document.createElement("template")
  template.innerHTML = html
  const walk = (node: Node): string => {
    if (node.nodeType === Node.TEXT_NODE) return node.textContent!.trim() === "" ? "" : JSON.stringify(node.textContent)
    if (!(node instanceof Element)) return ""
    const attributes = [...node.attributes].map((a) => `${a.name}=${JSON.stringify(a.value)}`).sort()
    return `<${node.localName}${attributes.map((a) => ` ${a}`).join("")}>${[...node.childNodes].map(walk).join("")}</${node.localName}>`
  }
  return [...template.content.childNodes].map(walk).join("\n")
}

describe("parseMarkdownInPage", () => {
  it("gives the same document as the shell for the shared fixture", async () => {
    const page = await parseMarkdownInPage(fixture("parity.md"))
    const shell = canonical(fixture("parity.html"))
    expect(shell).toContain('<td align="right">"2"</td>')
    expect(canonical(page).split("><")).toEqual(shell.split("><"))
  })

  it("escapes addresses as the shell does", () => {
    expect(escapeHref("https://e.org/a b?x=1&y='2'#é")).toBe("https://e.org/a%20b?x=1&amp;y=&#x27;2&#x27;#%C3%A9")
  })
})
