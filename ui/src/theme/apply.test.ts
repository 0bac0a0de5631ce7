import { afterEach, beforeEach, describe, expect, it, vi } from "vitest"
import { applyThemeCss, cacheThemeVariants, ensureThemeStyleElement, themeToCss } from "./apply"
import { resolveThemeVariant } from "./resolve"
import { BUILTIN_THEMES } from "./themes"

const nord = BUILTIN_THEMES.nord!
const fc1 = BUILTIN_THEMES["fc-1"]!

beforeEach(() => {
  localStorage.clear()
  document.head.innerHTML = ""
  delete document.documentElement.dataset.theme
  delete document.documentElement.dataset.colorScheme
  delete document.documentElement.dataset.themeSwitching
})
afterEach(() => vi.restoreAllMocks())

describe("themeToCss", () => {
  it("writes one declaration per token in order, joined by a line break and two spaces", () => {
    expect(
      themeToCss(
        new Map([
          ["a", "#fff"],
          ["b-c", "var(--a)"],
        ]),
      ),
    ).toBe("--a: #fff;\n  --b-c: var(--a);")
  })
})

describe("applyThemeCss", () => {
  it("writes the live style, stores the declarations and marks the root", () => {
    const preload = document.createElement("style")
    preload.id = "fc-theme-preload"
    document.head.append(preload)

    applyThemeCss(nord, "nord", "dark")

    const declarations = themeToCss(resolveThemeVariant(nord.dark, true))
    expect(document.getElementById("fc-theme")!.textContent).toBe(
      `:root {\n  color-scheme: dark;\n  --text-mix-blend-mode: plus-lighter;\n  ${declarations}\n}`,
    )
    expect(localStorage.getItem("ferncast-theme-css-nord-dark")).toBe(declarations)
    expect(document.getElementById("fc-theme-preload")).toBeNull()
    expect(document.documentElement.dataset.theme).toBe("nord")
    expect(document.documentElement.dataset.colorScheme).toBe("dark")

    applyThemeCss(nord, "nord", "light")
    expect(document.querySelectorAll("#fc-theme")).toHaveLength(1)
    expect(document.getElementById("fc-theme")!.textContent).toContain("--text-mix-blend-mode: multiply;")
  })

  it("stores nothing for the default theme, whose colours the style sheet already has", () => {
    applyThemeCss(fc1, "fc-1", "light")
    cacheThemeVariants(fc1, "fc-1")
    expect(localStorage.length).toBe(0)
    expect(document.getElementById("fc-theme")!.textContent).toContain("--text-base: var(--smoke-light-11);")
  })

  it("still changes the theme when the storage refuses the write", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError")
    })
    expect(() => applyThemeCss(nord, "nord", "light")).not.toThrow()
    expect(() => cacheThemeVariants(nord, "nord")).not.toThrow()
    expect(document.documentElement.dataset.theme).toBe("nord")
  })

  it("caches both variants of a theme", () => {
    cacheThemeVariants(nord, "nord")
    expect(localStorage.getItem("ferncast-theme-css-nord-light")).toBe(themeToCss(resolveThemeVariant(nord.light, false)))
    expect(localStorage.getItem("ferncast-theme-css-nord-dark")).toBe(themeToCss(resolveThemeVariant(nord.dark, true)))
  })

  it("holds transitions off for the frame of a change between live themes, not for the first one", async () => {
    const held = () => document.documentElement.dataset.themeSwitching !== undefined
    applyThemeCss(nord, "nord", "light")
    expect(held()).toBe(false)

    applyThemeCss(fc1, "fc-1", "light")
    expect(held()).toBe(true)
    expect(document.getElementById("fc-theme-switching")!.textContent).toMatch(
      /^:root\[data-theme-switching\] \*, .* \{ transition: none !important; \}$/,
    )
    // A second change before the frame keeps the one rule.
    applyThemeCss(nord, "nord", "dark")
    expect(document.querySelectorAll("#fc-theme-switching")).toHaveLength(1)

    await new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(() => setTimeout(resolve))))
    expect(held()).toBe(false)
  })

  it("leaves the live style and the stored copy alone when the same theme and mode apply again", () => {
    applyThemeCss(nord, "nord", "dark")
    const live = document.getElementById("fc-theme")!
    const changes: MutationRecord[] = []
    const observer = new MutationObserver((records) => changes.push(...records))
    observer.observe(document.head, { subtree: true, childList: true, characterData: true })
    observer.observe(document.documentElement, { attributes: true })
    const setItem = vi.spyOn(Storage.prototype, "setItem")

    applyThemeCss(nord, "nord", "dark")
    cacheThemeVariants(nord, "nord")

    changes.push(...observer.takeRecords())
    observer.disconnect()
    expect(changes).toEqual([])
    expect(document.getElementById("fc-theme")).toBe(live)
    // Only the light variant was not stored yet.
    expect(setItem.mock.calls.map(([key]) => key)).toEqual(["ferncast-theme-css-nord-light"])
  })

  it("reuses an existing live style element", () => {
    const element = ensureThemeStyleElement()
    expect(ensureThemeStyleElement()).toBe(element)
    expect(element.parentElement).toBe(document.head)
  })
})
