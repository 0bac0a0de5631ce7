import { describe, expect, it } from "vitest"
import type { FileContent } from "../../sdk"
import { commentPositions, contentKind, pictureSource, selectionLabel, svgText } from "./content-kind"

const utf8Base64 = (text: string) => btoa(String.fromCharCode(...new TextEncoder().encode(text)))

describe("file tab content", () => {
  it.each([
    ["a PNG", { type: "binary", content: "iVBO", encoding: "base64", mimeType: "image/png" }, "image"],
    ["an SVG as text", { type: "text", content: "<svg/>", mimeType: "image/svg+xml" }, "svg"],
    ["an SVG as base64", { type: "binary", content: "PHN2Zy8+", encoding: "base64", mimeType: "image/svg+xml" }, "svg"],
    ["a binary file", { type: "binary", content: "AAEC", encoding: "base64", mimeType: "application/octet-stream" }, "binary"],
    ["an image type that is not base64", { type: "text", content: "x", mimeType: "image/png" }, "text"],
    ["text", { type: "text", content: "hello" }, "text"],
  ] as const)("shows %s", (_name, content, kind) => {
    expect(contentKind(content as FileContent)).toBe(kind)
  })

  it("decodes base64 SVG as UTF-8 and reports what does not decode", () => {
    const text = '<svg><text>Grüße ✓</text></svg>'
    expect(svgText({ type: "binary", content: utf8Base64(text), encoding: "base64", mimeType: "image/svg+xml" })).toBe(text)
    expect(svgText({ type: "binary", content: "not base64!", encoding: "base64", mimeType: "image/svg+xml" })).toBeUndefined()
    expect(svgText({ type: "text", content: text, mimeType: "image/svg+xml" })).toBe(text)
  })

  it("builds picture sources", () => {
    const png: FileContent = { type: "binary", content: "iVBO", encoding: "base64", mimeType: "image/png" }
    expect(pictureSource(png, "image")).toBe("data:image/png;base64,iVBO")
    expect(pictureSource({ type: "text", content: "<svg a='#'/>", mimeType: "image/svg+xml" }, "svg")).toBe(
      "data:image/svg+xml;charset=utf-8,%3Csvg%20a%3D'%23'%2F%3E",
    )
    expect(pictureSource({ type: "binary", content: "PHN2Zy8+", encoding: "base64", mimeType: "image/svg+xml" }, "svg")).toBe(
      "data:image/svg+xml;base64,PHN2Zy8+",
    )
  })

  it("labels selections from the smaller line", () => {
    expect(selectionLabel({ start: 4, end: 4 })).toBe("line 4")
    expect(selectionLabel({ start: 9, end: 3 })).toBe("lines 3-9")
  })

  it("places a marker beside the larger line, centred on a tall row", () => {
    const root = document.createElement("div")
    root.innerHTML = '<div data-line="5"></div><div data-line="9"></div>'
    const rows = root.querySelectorAll<HTMLElement>("[data-line]")
    rows[0]!.getBoundingClientRect = () => ({ top: 150, height: 24 }) as DOMRect
    rows[1]!.getBoundingClientRect = () => ({ top: 250, height: 10 }) as DOMRect
    const comments = [
      { id: "a", selection: { start: 5, end: 3 } },
      { id: "b", selection: { start: 2, end: 9 } },
      { id: "c", selection: { start: 40, end: 41 } },
    ]
    expect(commentPositions(root, 100, comments)).toEqual({ a: 52, b: 150 })
    expect(commentPositions(null, 100, comments)).toEqual({})
  })
})
