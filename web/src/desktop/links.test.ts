import { afterEach, describe, expect, it, vi } from "vitest"
import { handleLinkClick, installLinkClicks, isOpenableLink } from "./links"

describe("openable links", () => {
  it.each<[string, boolean]>([
    ["https://example.com/a", true],
    ["http://127.0.0.1:4096", true],
    ["mailto:someone@example.com", true],
    ["tel:+15550100", true],
    ["javascript:alert(1)", false],
    ["file:///etc/passwd", false],
    ["larkspan://open", false],
    ["/relative", false],
  ])("%s → %s", (href, expected) => {
    expect(isOpenableLink(href)).toBe(expected)
  })
})

describe("link clicks", () => {
  afterEach(() => {
    document.body.innerHTML = ""
  })

  // A click as the user makes it: the browser marks such events trusted, which no script can.
  function click(html: string) {
    document.body.innerHTML = html
    const open = vi.fn()
    const target = document.querySelector("[data-target]") ?? document.querySelector("a")!
    let prevented = false
    const event = { isTrusted: true, defaultPrevented: false, target, preventDefault: () => (prevented = true) }
    handleLinkClick(event as unknown as MouseEvent, open)
    return { prevented, opened: open.mock.calls.map((call) => call[0]) }
  }

  it.each<{ html: string; prevented: boolean; opened: string[] }>([
    {
      html: `<a class="external-link" href="https://example.com"><span data-target>x</span></a>`,
      prevented: true,
      opened: ["https://example.com"],
    },
    { html: `<a href="https://example.com/raw">raw</a>`, prevented: true, opened: ["https://example.com/raw"] },
    { html: `<a href="javascript:alert(1)">bad</a>`, prevented: true, opened: [] },
    { html: `<a href="file:///etc/passwd">file</a>`, prevented: true, opened: [] },
    { html: `<a href="#session-1">in app</a>`, prevented: false, opened: [] },
    { html: `<a>no href</a>`, prevented: false, opened: [] },
  ])("$html", ({ html, prevented, opened }) => {
    expect(click(html)).toEqual({ prevented, opened })
  })
})

describe("script-made link clicks", () => {
  afterEach(() => {
    document.body.innerHTML = ""
  })

  it("keeps them from navigating and never opens their address", () => {
    document.body.innerHTML = `<a class="external-link" href="https://example.com/a">a</a><a href="https://example.com/b">b</a>`
    const open = vi.fn()
    const remove = installLinkClicks(open)
    const prevented: boolean[] = []
    for (const anchor of document.querySelectorAll("a")) {
      const event = new MouseEvent("click", { bubbles: true, cancelable: true })
      anchor.dispatchEvent(event)
      prevented.push(event.defaultPrevented)
    }
    document.querySelector<HTMLAnchorElement>("a")!.click()
    remove()
    expect(prevented).toEqual([true, true])
    expect(open).not.toHaveBeenCalled()
  })
})
