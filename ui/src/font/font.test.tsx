import { cleanup, render } from "@solidjs/testing-library"
import { afterEach, describe, expect, it } from "vitest"
import { FONT_FACES, Font, fontFaceCss } from "."

afterEach(cleanup)

describe("Font", () => {
  it("writes every face with swap and normal style, and the fallbacks' metric overrides", () => {
    const css = fontFaceCss()
    expect(css.match(/@font-face/g)).toHaveLength(FONT_FACES.length)
    expect(css.match(/font-display: swap;/g)).toHaveLength(FONT_FACES.length)
    expect(css).toContain('font-family: "Inter";\n  src: url(')
    expect(css).toMatch(/format\("woff2-variations"\);\n {2}font-weight: 100 900;/)
    expect(css).toContain(
      'font-family: "Inter Fallback";\n  src: local("Arial");\n  font-weight: 400;\n  font-style: normal;\n  font-display: swap;\n  size-adjust: 100%;\n  ascent-override: 97%;\n  descent-override: 25%;\n  line-gap-override: 1%;',
    )
    const families = new Set(FONT_FACES.map((face) => face.family))
    for (const family of ["IBM Plex Mono", "IBM Plex Mono Fallback", "JetBrains Mono Nerd Font", "Iosevka Nerd Font"]) {
      expect(families.has(family)).toBe(true)
    }
  })

  it("adds the style block and the two preload links to the head, and removes them again", () => {
    const { unmount } = render(() => <Font />)
    expect(document.head.querySelectorAll('style[data-component="font"]')).toHaveLength(1)
    const links = [...document.head.querySelectorAll<HTMLLinkElement>('link[rel="preload"][as="font"]')]
    expect(links).toHaveLength(2)
    expect(links.every((link) => link.crossOrigin === "anonymous" && link.type === "font/woff2")).toBe(true)
    unmount()
    expect(document.head.querySelector('style[data-component="font"]')).toBeNull()
    expect(document.head.querySelector('link[rel="preload"]')).toBeNull()
  })
})
