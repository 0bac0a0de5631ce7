import { afterEach, beforeEach, describe, expect, it, vi } from "vitest"
import { setupCodeCopy } from "./copy"

const labels = { copy: "Copy", copied: "Copied!" }

function setup(html: string) {
  const root = document.createElement("div")
  root.innerHTML = html
  document.body.append(root)
  const undo = setupCodeCopy(root, labels)
  return { root, undo, buttons: () => [...root.querySelectorAll<HTMLElement>('[data-slot="markdown-copy-button"]')] }
}

describe("setupCodeCopy", () => {
  const writeText = vi.fn(async (_text: string) => {})

  beforeEach(() => {
    vi.useFakeTimers()
    writeText.mockClear()
    vi.stubGlobal("navigator", { clipboard: { writeText } })
  })
  afterEach(() => {
    vi.useRealTimers()
    vi.unstubAllGlobals()
    document.body.replaceChildren()
  })

  it("wraps each block once, with one button of the kit's markup", () => {
    const { root, undo, buttons } = setup("<pre><code>a</code></pre><p>x</p><pre><code>b</code></pre>")
    undo()
    setupCodeCopy(root, labels)()
    const wrappers = root.querySelectorAll('[data-component="markdown-code"]')
    expect(wrappers).toHaveLength(2)
    expect(buttons()).toHaveLength(2)
    const button = buttons()[0]!
    expect(button.parentElement).toBe(wrappers[0])
    expect(button.previousElementSibling?.tagName).toBe("PRE")
    expect([...button.attributes].map((a) => `${a.name}=${a.value}`)).toEqual([
      "type=button",
      "data-component=icon-button",
      "data-variant=secondary",
      "data-size=small",
      "data-slot=markdown-copy-button",
      "aria-label=Copy",
      "title=Copy",
    ])
    expect([...button.children].map((icon) => icon.getAttribute("data-slot"))).toEqual(["copy-icon", "check-icon"])
    expect(button.querySelector("svg")?.getAttribute("viewBox")).toBe("0 0 20 20")
  })

  it("copies the code, confirms for 2 s, and a second click restarts the confirmation", async () => {
    const { buttons } = setup("<pre><code>echo hi</code></pre>")
    const button = buttons()[0]!
    button.querySelector("svg")!.dispatchEvent(new MouseEvent("click", { bubbles: true }))
    await vi.advanceTimersByTimeAsync(0)
    expect(writeText).toHaveBeenCalledWith("echo hi")
    expect(button.getAttribute("data-copied")).toBe("true")
    expect(button.getAttribute("aria-label")).toBe("Copied!")

    await vi.advanceTimersByTimeAsync(1500)
    button.click()
    await vi.advanceTimersByTimeAsync(1500)
    expect(button.getAttribute("data-copied")).toBe("true")
    await vi.advanceTimersByTimeAsync(500)
    expect(button.hasAttribute("data-copied")).toBe(false)
    expect(button.getAttribute("title")).toBe("Copy")
  })

  it("does nothing for empty code or without a clipboard", async () => {
    const { buttons } = setup("<pre><code></code></pre><pre><code>x</code></pre>")
    buttons()[0]!.click()
    vi.stubGlobal("navigator", {})
    buttons()[1]!.click()
    await vi.advanceTimersByTimeAsync(0)
    expect(writeText).not.toHaveBeenCalled()
    expect(buttons().some((button) => button.hasAttribute("data-copied"))).toBe(false)
  })

  it("undoing removes the listener and cancels pending restores", async () => {
    const { undo, root, buttons } = setup("<pre><code>x</code></pre>")
    buttons()[0]!.click()
    await vi.advanceTimersByTimeAsync(0)
    undo()
    await vi.advanceTimersByTimeAsync(5000)
    // The restore was cancelled; the next set-up gives the button its state's texts again.
    expect(buttons()[0]!.getAttribute("data-copied")).toBe("true")
    buttons()[0]!.click()
    expect(writeText).toHaveBeenCalledTimes(1)
    setupCodeCopy(root, { copy: "Kopieren", copied: "Kopiert" })
    expect(buttons()[0]!.getAttribute("title")).toBe("Kopiert")
  })
})
