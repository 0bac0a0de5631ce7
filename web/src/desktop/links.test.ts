import { afterEach, describe, expect, it, vi } from "vitest"
import { installLinkClicks, isOpenableLink } from "./links"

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

  function click(html: string) {
    document.body.innerHTML = html
    const open = vi.fn()
    const remove = installLinkClicks(open)
    const target = document.querySelector("[data-target]") ?? document.querySelector("a")!
    const event = new MouseEvent("click", { bubbles: true, cancelable: true })
    target.dispatchEvent(event)
    remove()
    return { prevented: event.defaultPrevented, opened: open.mock.calls.map((call) => call[0]) }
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
