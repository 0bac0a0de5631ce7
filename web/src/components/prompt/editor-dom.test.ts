import { describe, expect, it } from "vitest"
import type { PromptPart } from "../../context/prompt/types"
import { getCursorPosition, isNormalizedEditor, parseFromDOM, renderEditor, setCursorPosition, ZWSP } from "./editor-dom"

const text = (content: string, start: number): PromptPart => ({ type: "text", content, start, end: start + content.length })
const file = (path: string, start: number): PromptPart => ({ type: "file", path, content: `@${path}`, start, end: start + path.length + 1 })
const agent = (name: string, start: number): PromptPart => ({ type: "agent", name, content: `@${name}`, start, end: start + name.length + 1 })

function editorFrom(html: string): HTMLDivElement {
  const editor = document.createElement("div")
  editor.innerHTML = html
  document.body.replaceChildren(editor)
  return editor
}

const pill = (type: "file" | "agent", value: string) =>
  `<span contenteditable="false" data-type="${type}" data-${type === "file" ? "path" : "name"}="${value}">@${value}</span>`

describe("renderEditor and parseFromDOM", () => {
  it.each<[string, PromptPart[]]>([
    ["plain text", [text("hello", 0)]],
    ["lines", [text("a\nb", 0)]],
    ["blank lines held by zero-width spaces", [text("a\n\n\nb", 0)]],
    ["a trailing line feed", [text("a\n", 0)]],
    ["pills between texts", [text("see ", 0), file("src/a.ts", 4), text(" and ", 13), agent("general", 18), text(" now", 26)]],
    ["a pill alone", [file("docs/", 0)]],
  ])("round-trips %s", (_, parts) => {
    const editor = editorFrom("")
    renderEditor(editor, parts)
    expect(isNormalizedEditor(editor)).toBe(true)
    expect(parseFromDOM(editor)).toEqual(parts)
  })

  it("draws no image, and reads an empty editor as the empty prompt", () => {
    const editor = editorFrom("")
    renderEditor(editor, [text("", 0), { type: "image", id: "i", filename: "a.png", mime: "image/png", dataUrl: "data:," }])
    expect(editor.childNodes.length).toBe(0)
    expect(parseFromDOM(editor)).toEqual([text("", 0)])
  })

  it.each([
    ["paragraphs from the browser become lines", "<div>one</div><div>two</div>", [text("one\ntwo", 0)]],
    ["carriage returns become line feeds", "a\r\nb\rc", [text("a\nb\nc", 0)]],
    ["zero-width spaces are dropped", `${ZWSP}<br>x${ZWSP}`, [text("\nx", 0)]],
    ["a pill nested in a paragraph", `<div>a ${pill("file", "b.ts")}</div>`, [text("a ", 0), file("b.ts", 2)]],
  ])("parses %s", (_, html, parts) => {
    expect(parseFromDOM(editorFrom(html))).toEqual(parts)
  })
})

describe("isNormalizedEditor", () => {
  it.each([
    ["text, breaks and pills", `a<br>${pill("file", "x")}b`, true],
    ["an empty line after a break", `a<br>${ZWSP}`, true],
    ["a first empty line before a break", `${ZWSP}<br>a`, true],
    ["a lone zero-width space", ZWSP, false],
    ["text holding a zero-width space", `a<br>${ZWSP}b`, false],
    ["a zero-width space after text", `a${ZWSP}<br>`, false],
    ["a paragraph", "<div>a</div>", false],
    ["a bold run", "<b>a</b>", false],
  ])("%s: %s", (_, html, normal) => {
    const editor = editorFrom("")
    editor.innerHTML = html
    // Adjacent text nodes stay apart as the editor would hold them.
    if (html === `a${ZWSP}<br>`) editor.replaceChildren(document.createTextNode("a"), document.createTextNode(ZWSP), document.createElement("br"))
    expect(isNormalizedEditor(editor)).toBe(normal)
  })
})

describe("caret offsets", () => {
  it("setCursorPosition and getCursorPosition agree across text, pills, breaks and empty lines", () => {
    const editor = editorFrom("")
    renderEditor(editor, [text("ab ", 0), file("x", 3), text(" c\n\nd", 5)])
    const length = 3 + 2 + 5
    for (let offset = 0; offset <= length; offset++) {
      setCursorPosition(editor, offset)
      // Inside the pill "@x" (3 to 5) the caret cannot stand: it goes after the pill.
      expect(getCursorPosition(editor), `offset ${offset}`).toBe(offset === 4 ? 5 : offset)
    }
  })

  it("places the caret after a pill, on the line after a break, and at the end past it", () => {
    const editor = editorFrom("")
    renderEditor(editor, [file("x", 0)])
    setCursorPosition(editor, 2)
    expect(window.getSelection()!.anchorNode).toBe(editor)
    expect(window.getSelection()!.anchorOffset).toBe(1)

    renderEditor(editor, [text("a\nb", 0)])
    setCursorPosition(editor, 2)
    expect(window.getSelection()!.anchorNode).toBe(editor.childNodes[2])
    expect(window.getSelection()!.anchorOffset).toBe(0)

    setCursorPosition(editor, 50)
    expect(getCursorPosition(editor)).toBe(3)
  })

  it("reads 0 without a selection or with one outside the editor", () => {
    const editor = editorFrom("abc")
    window.getSelection()!.removeAllRanges()
    expect(getCursorPosition(editor)).toBe(0)
    const outside = document.createElement("p")
    outside.textContent = "zzz"
    document.body.append(outside)
    window.getSelection()!.collapse(outside.firstChild, 2)
    expect(getCursorPosition(editor)).toBe(0)
  })
})
