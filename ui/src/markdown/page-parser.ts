// A Markdown converter that runs in the page, for browser tests and benchmarks only: the
// application always converts in the shell. It writes links as the shell does (class
// "external-link", target "_blank", rel "noopener noreferrer", the same address escaping),
// and a shared fixture checks both converters give the same document.

import { Marked, type Tokens } from "marked"

const SAFE_IN_ADDRESS = /[A-Za-z0-9\-_.+!*(),%#@?=;:/$~]/

/** Escapes an address as the shell's converter writes href values. */
export function escapeHref(url: string): string {
  let out = ""
  for (const byte of new TextEncoder().encode(url)) {
    const char = String.fromCharCode(byte)
    if (byte < 0x80 && SAFE_IN_ADDRESS.test(char)) out += char
    else if (char === "&") out += "&amp;"
    else if (char === "'") out += "&#x27;"
    else out += `%${byte.toString(16).toUpperCase().padStart(2, "0")}`
  }
  return out
}

const escapeText = (text: string) =>
  text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;")

const converter = new Marked({
  gfm: true,
  breaks: false,
  renderer: {
    link(this: { parser: { parseInline(tokens: Tokens.Generic[]): string } }, token: Tokens.Link) {
      const title = token.title ? ` title="${escapeText(token.title)}"` : ""
      const inner = token.autolink ? escapeText(token.text) : this.parser.parseInline(token.tokens)
      return `<a href="${escapeHref(token.href)}"${title} class="external-link" target="_blank" rel="noopener noreferrer">${inner}</a>`
    },
  },
})

/** Converts Markdown to HTML as the shell's `parse_markdown_command` does. */
export async function parseMarkdownInPage(markdown: string): Promise<string> {
  return converter.parse(markdown, { async: false }) as string
}
