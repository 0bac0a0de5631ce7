import { Blob as NodeBlob } from "node:buffer"
import { cleanup, render } from "@solidjs/testing-library"
import { createSignal } from "solid-js"
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest"
import { renderCache } from "./cache"
import { MarkedProvider } from "./context"
import { Markdown } from "./markdown"
import { parseMarkdownInPage } from "./page-parser"

// jsdom's Blob cannot stream, which the inlined grammar engine needs to unpack itself.
vi.stubGlobal("Blob", NodeBlob)

const parser = vi.fn(parseMarkdownInPage)

function mount(text: () => string, cacheKey?: () => string | undefined) {
  const { container } = render(() => (
    <MarkedProvider nativeParser={parser}>
      <Markdown text={text()} cacheKey={cacheKey?.()} data-slot="part-text" class="prose" />
    </MarkedProvider>
  ))
  return container.querySelector<HTMLElement>('[data-component="markdown"]')!
}

const settled = (root: HTMLElement, check: (root: HTMLElement) => void) =>
  vi.waitFor(() => check(root), { timeout: 3000, interval: 10 })

beforeEach(() => {
  parser.mockClear()
  renderCache.clear()
})
afterEach(cleanup)

describe("Markdown", () => {
  it("renders onto a root that carries the other props", async () => {
    const root = mount(() => "**hi** $x$")
    expect(root.getAttribute("data-slot")).toBe("part-text")
    expect(root.className).toBe("prose")
    await settled(root, () => expect(root.querySelector("strong")?.textContent).toBe("hi"))
    expect(root.querySelector(".katex")).not.toBeNull()
  })

  it.each([
    ["an empty text is neither parsed nor cached", "", 0, 0],
    ["a text of blanks is parsed and cached", "   ", 1, 1],
  ])("%s", async (_name, text, parses, entries) => {
    const root = mount(() => text)
    await new Promise((resolve) => setTimeout(resolve, 20))
    expect(parser).toHaveBeenCalledTimes(parses)
    expect(renderCache.size).toBe(entries)
    expect(root.childNodes).toHaveLength(0)
  })

  it("reuses a cached entry only for the same text under the same key", async () => {
    const first = mount(() => "one", () => "part-1")
    await settled(first, () => expect(first.textContent?.trim()).toBe("one"))
    const again = mount(() => "one", () => "part-1")
    await settled(again, () => expect(again.textContent?.trim()).toBe("one"))
    expect(parser).toHaveBeenCalledTimes(1)

    const changed = mount(() => "two", () => "part-1")
    await settled(changed, () => expect(changed.textContent?.trim()).toBe("two"))
    expect(parser).toHaveBeenCalledTimes(2)
    expect(renderCache.keys()).toEqual(["part-1"])
  })

  it("shows the newest text when an older parse settles last", async () => {
    const [text, setText] = createSignal("slow")
    let releaseSlow!: () => void
    parser.mockImplementationOnce(
      (markdown) => new Promise((resolve) => (releaseSlow = () => resolve(`<p>${markdown}</p>`))),
    )
    const root = mount(text)
    setText("fast")
    await settled(root, () => expect(root.textContent?.trim()).toBe("fast"))
    releaseSlow()
    await new Promise((resolve) => setTimeout(resolve, 20))
    expect(root.textContent?.trim()).toBe("fast")
  })

  it("keeps wrappers, buttons and earlier nodes while streaming, and drops a vanished block's wrapper", async () => {
    const [text, setText] = createSignal("Intro paragraph.\n\n```\nfirst\n```\n\nMore")
    const root = mount(text)
    const buttons = () => [...root.querySelectorAll('[data-slot="markdown-copy-button"]')]
    await settled(root, () => expect(buttons()).toHaveLength(1))
    const intro = root.querySelector("p")!
    const introText = intro.firstChild
    const wrapper = root.querySelector('[data-component="markdown-code"]')!
    const button = buttons()[0]

    setText(`${text()} text.\n\n\`\`\`\nsecond\n\`\`\`\n`)
    await settled(root, () => expect(buttons()).toHaveLength(2))
    expect(root.querySelector("p")).toBe(intro)
    expect(intro.firstChild).toBe(introText)
    expect(root.querySelector('[data-component="markdown-code"]')).toBe(wrapper)
    expect(buttons()[0]).toBe(button)
    expect(wrapper.querySelectorAll('[data-slot="markdown-copy-button"]')).toHaveLength(1)

    setText("Intro paragraph.")
    await settled(root, () => expect(root.querySelectorAll('[data-component="markdown-code"]')).toHaveLength(0))
    expect(buttons()).toHaveLength(0)
    expect(root.querySelector("p")).toBe(intro)
  })

  it("loads a held-back remote image only when asked, and keeps it loaded while streaming", async () => {
    const [text, setText] = createSignal("![chart](https://t.example/c.png)")
    const root = mount(text)
    await settled(root, () => expect(root.querySelector('[data-component="markdown-image"] button')).not.toBeNull())
    expect(root.querySelector("img")).toBeNull()
    root.querySelector<HTMLButtonElement>('[data-component="markdown-image"] button')!.click()
    const image = root.querySelector("img")!
    expect(image.getAttribute("src")).toBe("https://t.example/c.png")
    setText(`${text()}\n\nmore`)
    await settled(root, () => expect(root.querySelectorAll("p")).toHaveLength(2))
    expect(root.querySelector("img")).toBe(image)
  })

  it("shows a code block still being written unhighlighted, and highlights it once the text rests", async () => {
    const [text, setText] = createSignal("Intro\n\n```ts\nconst a = 1\n")
    const root = mount(text)
    await settled(root, () => expect(root.querySelector("pre code")?.textContent).toBe("const a = 1\n"))
    const wrapper = root.querySelector('[data-component="markdown-code"]')!
    expect(root.querySelector("pre.shiki")).toBeNull()
    expect(renderCache.size).toBe(0)

    // Each new line holds the highlighting back again; a rest brings it.
    setText(`${text()}const b = 2\n`)
    await settled(root, () => expect(root.querySelector("pre code")?.textContent).toBe("const a = 1\nconst b = 2\n"))
    expect(root.querySelector("pre.shiki")).toBeNull()
    await settled(root, () => expect(root.querySelector("pre.shiki")).not.toBeNull())
    expect(root.querySelector('[data-component="markdown-code"]')).toBe(wrapper)
    expect(renderCache.size).toBe(1)

    // A closing fence highlights at once.
    setText(`${text()}\`\`\`\n\nAfter\n\n\`\`\`py\nx = 1\n\`\`\`\n`)
    await settled(root, () => expect(root.querySelectorAll("pre.shiki")).toHaveLength(2))
  })
})
