import { mkdirSync } from "node:fs"
import { join } from "node:path"
import type { Page } from "playwright-core"
import { beforeAll, describe, expect, inject, it } from "vitest"
import { openFixturePage, useChromium } from "./fixture-page"

// The theme engine, the token layer and the control styles in a real browser, on the kit fixture.

const results = join(import.meta.dirname, "../../test-results")
const chromium = useChromium()

beforeAll(() => {
  mkdirSync(results, { recursive: true })
})

/** The fixture page; without `keep`, after forgetting any stored theme choice. */
async function openKit(keep = false): Promise<Page> {
  const { page, errors } = await openFixturePage(chromium(), inject("kitUrl"))
  if (!keep && (await page.evaluate(() => localStorage.length)) > 0) {
    await page.evaluate(() => localStorage.clear())
    await page.reload()
  }
  await page.getByTestId("states-section").waitFor()
  expect(errors).toEqual([])
  return page
}

const rootVar = (page: Page, name: string) =>
  page.evaluate((token) => getComputedStyle(document.documentElement).getPropertyValue(token).trim(), name)

describe("theme", () => {
  it("paints the stored theme from the preload script before the application mounts, then hands over", async () => {
    const page = await openKit()
    await page.evaluate(() => {
      window.kitTheme.setTheme("nord")
      window.kitTheme.setColorScheme("dark")
    })
    const live = await rootVar(page, "--background-base")
    const painted = await page.evaluate(() => getComputedStyle(document.body).backgroundColor)
    await page.close()

    // With the application's scripts held back, only the preload script runs.
    const bare = await chromium().context.newPage()
    await bare.route(/\/assets\/.*\.js$/, (route) => route.abort())
    await bare.goto(inject("kitUrl"))
    expect(await bare.evaluate(() => document.getElementById("root")!.childElementCount)).toBe(0)
    expect(await bare.evaluate(() => [document.documentElement.dataset.theme, document.documentElement.dataset.colorScheme])).toEqual([
      "nord",
      "dark",
    ])
    expect(await bare.locator("#fc-theme-preload").count()).toBe(1)
    expect(await rootVar(bare, "--background-base")).toBe(live)
    expect(await bare.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe(painted)
    await bare.close()

    const full = await openKit(true)
    expect(await full.locator("#fc-theme-preload").count()).toBe(0)
    expect(await full.locator("#fc-theme").count()).toBe(1)
    expect(await rootVar(full, "--background-base")).toBe(live)
    await full.close()
  })

  it("lets the design tokens win over the utility framework's same-named variables", async () => {
    const page = await openKit()
    expect(await rootVar(page, "--radius-xl")).toBe(".625rem")
    expect(await rootVar(page, "--text-base")).toMatch(/^#|rgb/)
    await page.close()
  })

  it("shows every primitive in every state, light and dark", async () => {
    const page = await openKit()
    const section = page.getByTestId("states-section")
    const backgrounds: string[] = []
    for (const scheme of ["light", "dark"] as const) {
      await page.evaluate((chosen) => window.kitTheme.setColorScheme(chosen), scheme)
      await page.evaluate(() => document.fonts.ready)
      backgrounds.push(await page.evaluate(() => getComputedStyle(document.body).backgroundColor))
      await section.screenshot({ path: join(results, `kit-states-${scheme}.png`), animations: "disabled" })
      await page.screenshot({ path: join(results, `kit-page-${scheme}.png`), fullPage: true, animations: "disabled" })
    }
    expect(backgrounds).toEqual(["rgb(248, 247, 247)", "rgb(19, 16, 16)"])
    await page.close()
  })

  it("shows a theme change in one frame: no control fades from the old colours, and their own fades come back after", async () => {
    const page = await openKit()
    const button = page.getByTestId("buttons-secondary").locator('[data-component="button"]').first()
    const look = () => button.evaluate((element) => `${getComputedStyle(element).color} ${getComputedStyle(element).backgroundColor}`)
    const afterPaint = () =>
      page.evaluate(() => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve))))

    for (const id of ["nord", "dracula"]) {
      await page.evaluate((chosen) => window.kitTheme.setTheme(chosen), id)
      await afterPaint()
      expect(await page.evaluate(() => document.getAnimations().filter((animation) => animation instanceof CSSTransition).length)).toBe(0)
      const first = await look()
      await page.waitForTimeout(300)
      expect(await look()).toBe(first)
    }

    // The hold is let go once that frame is out, so the controls' own transitions are back.
    expect(await page.evaluate(() => document.documentElement.dataset.themeSwitching)).toBeUndefined()
    expect(await button.evaluate((element) => getComputedStyle(element).transitionDuration)).not.toMatch(/^0s(, 0s)*$/)
    await page.close()
  })

  it("loads every shipped font face", async () => {
    const page = await openKit()
    const families = await page.evaluate(async () => {
      const faces = [...document.fonts].filter((face) => !face.family.includes("Fallback") && !face.family.startsWith("KaTeX"))
      await Promise.all(faces.map((face) => face.load().catch(() => undefined)))
      return faces.map((face) => `${face.family.replaceAll('"', "")} ${face.weight} ${face.status}`)
    })
    expect(families).toHaveLength(20)
    expect(families.filter((face) => !face.endsWith("loaded"))).toEqual([])
    expect(families).toContain("Inter 100 900 loaded")
    expect(await page.evaluate(() => document.fonts.check('500 14px "IBM Plex Mono"'))).toBe(true)
    await page.close()
  })
})

describe("control styles", () => {
  it("sizes dialogs to the window: 16 px narrower under 656 px, a large one 32 px narrower under 832 px", async () => {
    const page = await openKit()
    const widths = async (viewport: number) => {
      await page.setViewportSize({ width: viewport, height: 700 })
      return page.evaluate(() => {
        const widthOf = (size?: string) => {
          const dialog = document.createElement("div")
          dialog.setAttribute("data-component", "dialog")
          if (size) dialog.setAttribute("data-size", size)
          dialog.innerHTML = '<div data-slot="dialog-container"></div>'
          document.body.append(dialog)
          const width = dialog.firstElementChild!.getBoundingClientRect().width
          dialog.remove()
          return width
        }
        return [widthOf(), widthOf("large"), widthOf("x-large")]
      })
    }
    expect(await widths(600)).toEqual([584, 568, 568])
    expect(await widths(800)).toEqual([640, 768, 768])
    expect(await widths(1100)).toEqual([640, 800, 960])
    await page.close()
  })

  it("draws no filler under a tab list without tabs", async () => {
    const page = await openKit()
    const filler = (selector: string) =>
      page.locator(selector).first().evaluate((list) => getComputedStyle(list, "::after").content)
    expect(await filler('[data-testid="empty-tabs"] [data-slot="tabs-list"]')).toBe("none")
    expect(await filler('[data-testid="disclosure-section"] [data-slot="tabs-list"]')).not.toBe("none")
    await page.close()
  })

  it("hides the segmented control's indicator without a selection", async () => {
    const page = await openKit()
    const opacity = await page
      .getByTestId("radio-unselected")
      .locator('[data-slot="radio-group-indicator"]')
      .evaluate((indicator) => getComputedStyle(indicator).opacity)
    expect(opacity).toBe("0")
    await page.close()
  })

  it("shows the focus ring on a keyboard-focused secondary button, but not while it is pressed", async () => {
    const page = await openKit()
    const button = page.getByTestId("buttons-secondary").locator('[data-component="button"]').first()
    // Reach it with the keyboard, so that it is focus-visible.
    await button.focus()
    await page.keyboard.press("Shift+Tab")
    await page.keyboard.press("Tab")
    const shadow = () => button.evaluate((element) => getComputedStyle(element).boxShadow)
    await page.waitForTimeout(200)
    const focused = await shadow()
    const box = (await button.boundingBox())!
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2)
    await page.mouse.down()
    await page.waitForTimeout(200)
    const pressed = await shadow()
    await page.mouse.up()
    expect(focused).toContain("0px 0px 0px 3px")
    expect(pressed).not.toContain("0px 0px 0px 3px")
    await page.close()
  })
})
