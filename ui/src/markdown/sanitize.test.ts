import { describe, expect, it } from "vitest"
import { renderMathInText } from "./math"
import { isRemoteAddress, sanitize } from "./sanitize"

const dom = (html: string) => {
  const host = document.createElement("div")
  host.innerHTML = html
  return host
}

describe("sanitize", () => {
  it.each([
    ["script with its content", "<p>a</p><script>alert(1)</script>", "<p>a</p>"],
    ["style with its content", "<style>p{color:red}</style><p>b</p>", "<p>b</p>"],
    ["svg gone, its text kept", '<svg><text x="1">drawn</text><script>x()</script></svg>', "drawn"],
    ["on* handlers", '<p onclick="x()" onmouseover="y()">c</p>', "<p>c</p>"],
    ["javascript: links", '<a href="javascript:alert(1)">d</a>', "<a>d</a>"],
    ["a form, its fields kept", '<form action="/x"><button formaction="/y">go</button></form>', "<button>go</button>"],
    ["iframes", '<iframe src="https://e.org"></iframe>e', "e"],
    ["named properties", '<img id="cookie" name="domain" src="a.png">', '<img src="a.png" name="user-content-domain" id="user-content-cookie">'],
    ["remote style resources", '<p style="background:url(https://t.example/p.png)">f</p>', "<p>f</p>"],
    ["remote media", '<video src="https://t.example/v.mp4" poster="//t.example/p.png"></video>', "<video></video>"],
  ])("sanitises %s", (_name, html, expected) => {
    expect(sanitize(html)).toBe(expected)
  })

  it("keeps KaTeX's MathML and its inline styles", () => {
    const katex = renderMathInText("$x^2$")
    const out = dom(sanitize(katex))
    expect(out.querySelector("math msup mi")?.textContent).toBe("x")
    expect(out.querySelector(".katex-html [style]")).not.toBeNull()
  })

  it.each([
    // input anchor, expected target, expected rel
    ['<a href="u" target="_blank" rel="nofollow">x</a>', "_blank", "nofollow noopener noreferrer"],
    ['<a href="u" target="_blank" rel="noopener noopener">x</a>', "_blank", "noopener noreferrer"],
    ['<a href="u" target="_BLANK">x</a>', "_blank", "noopener noreferrer"],
    ['<a href="u" target="_top" rel="me">x</a>', null, "me"],
    ['<a href="u" target="frame">x</a>', null, null],
    ['<a href="u">x</a>', null, null],
  ])("link %s: target %s, rel %s", (html, target, rel) => {
    const anchor = dom(sanitize(html)).querySelector("a")!
    expect(anchor.getAttribute("target")).toBe(target)
    expect(anchor.getAttribute("rel")).toBe(rel)
  })

  it("marks every link with an address as external, raw in-app links included", () => {
    const out = dom(sanitize('<a href="/">home</a><a href="#x">here</a><a name="n">anchor</a>'))
    const classes = [...out.querySelectorAll("a")].map((a) => a.getAttribute("class"))
    expect(classes).toEqual(["external-link", "external-link", null])
  })

  it("holds back remote images behind a click-to-load placeholder", () => {
    const out = dom(
      sanitize('<p><img src="https://t.example/p.png" alt="chart"> <img src="//t.example/q.png"> <img src="local.png" srcset="https://t.example/2x.png 2x"></p>'),
    )
    const holders = [...out.querySelectorAll('[data-component="markdown-image"]')]
    expect(holders.map((holder) => holder.getAttribute("data-src"))).toEqual([
      "https://t.example/p.png",
      "//t.example/q.png",
    ])
    expect(holders.map((holder) => holder.textContent)).toEqual(["chart", "//t.example/q.png"])
    const images = [...out.querySelectorAll("img")]
    expect(images.map((image) => image.outerHTML)).toEqual(['<img src="local.png">'])
  })

  it.each([
    ["https://e.org/a.png", true],
    ["HTTP://e.org/a.png", true],
    [" //e.org/a.png", true],
    ["/a.png", false],
    ["a.png", false],
    ["data:image/png;base64,AA==", false],
  ])("%s is remote: %s", (address, remote) => {
    expect(isRemoteAddress(address)).toBe(remote)
  })
})
