import type { Page } from "playwright-core"
import { afterEach, beforeEach, describe, expect, inject, it } from "vitest"
import { endsInOpenFence } from "../../ui/src/markdown/open-fence"
import { openFixturePage, useChromium } from "./fixture-page"
import { xssCorpus } from "./markdown/xss-corpus"

const chromium = useChromium()
let page: Page
let errors: string[]

beforeEach(async () => {
  ;({ page, errors } = await openFixturePage(chromium(), inject("markdownUrl"), (opening, found) =>
    opening.on("dialog", (dialog) => {
      found.push(`dialog: ${dialog.message()}`)
      void dialog.dismiss()
    }),
  ))
  await page.locator("body[data-ready]").waitFor({ state: "attached" })
})
afterEach(async () => {
  await page?.close()
})

const view = () => page.getByTestId("view")
const setText = (text: string) => page.evaluate((value) => window.markdown.setText(value), text)
// The first code block creates the highlighter, which takes a while on a busy machine.
const eventually = <T>(read: () => T | Promise<T>) => expect.poll(read, { timeout: 20_000 })
const copyButtons = () => view().locator('[data-slot="markdown-copy-button"]')

describe("the XSS corpus through the whole pipeline", () => {
  it("runs nothing, and leaves no handler, script address or active element behind", async () => {
    await page.context().route("**/*", (route) =>
      route.request().url().startsWith(inject("markdownUrl")) ? route.continue() : route.abort(),
    )
    // One vector at a time: an unclosed element may swallow whatever follows it.
    const found: Record<string, string[]> = {}
    for (const [name, vector] of Object.entries(xssCorpus)) {
      await setText(`### ${name}\n\n${vector}\n`)
      await eventually(() => view().locator("h3").textContent()).toBe(name)
      found[name] = await page.evaluate(async () => {
        // Give the vector every usual trigger: focus, hover, toggles, animation, load and error.
        await new Promise((resolve) => setTimeout(resolve, 100))
        const root = document.querySelector('[data-testid="view"]')!
        for (const element of root.querySelectorAll("*")) {
          for (const type of ["mouseover", "focus", "toggle", "animationstart", "load", "error"]) {
            element.dispatchEvent(new Event(type, { bubbles: true }))
          }
          if (element instanceof HTMLElement) element.focus()
        }
        await new Promise((resolve) => setTimeout(resolve, 50))
        const leftovers = [...window.xssRan]
        for (const element of root.querySelectorAll("*")) {
          for (const attribute of element.attributes) {
            if (/^on/i.test(attribute.name)) leftovers.push(`${element.localName}[${attribute.name}]`)
            if (/^(java|vb)script:/i.test(attribute.value.replace(/[\s\u0000-\u001f]/g, ""))) {
              leftovers.push(`${element.localName}[${attribute.name}=${attribute.value}]`)
            }
          }
        }
        const active = "script, iframe, object, embed, style, form, base, meta, svg, link"
        for (const element of root.querySelectorAll(active)) {
          // The copy buttons' own icons are the only drawings allowed.
          if (element.closest('[data-slot="markdown-copy-button"]')) continue
          leftovers.push(element.localName)
        }
        // A template is inert; what it holds must be clean all the same.
        for (const template of root.querySelectorAll("template")) {
          if (/<script|\son\w+=/i.test(template.innerHTML)) leftovers.push(`template ${template.innerHTML}`)
        }
        return leftovers
      })
    }
    const clean = Object.fromEntries(Object.keys(xssCorpus).map((name) => [name, []]))
    expect(found).toEqual(clean)
    expect(errors).toEqual([])
    // A code block still shows its source as text.
    await setText(xssCorpus["script in a code block"]!)
    await eventually(() => view().locator("pre").textContent()).toContain("<script>")
  }, 120_000)
})

describe("streaming", () => {
  const first = "First paragraph with some words to select.\n\n```ts\nconst a = 1\n```\n\n"

  it("keeps the wrapper and button nodes and a selection in an earlier paragraph", async () => {
    await setText(first)
    await eventually(() => copyButtons().count()).toBe(1)
    await page.evaluate(() => {
      const paragraph = document.querySelector('[data-testid="view"] p')!
      const range = document.createRange()
      range.setStart(paragraph.firstChild!, 6)
      range.setEnd(paragraph.firstChild!, 15)
      getSelection()!.removeAllRanges()
      getSelection()!.addRange(range)
      const marked = window as unknown as { kept: Element[] }
      marked.kept = [
        paragraph,
        document.querySelector('[data-testid="view"] [data-component="markdown-code"]')!,
        document.querySelector('[data-testid="view"] [data-slot="markdown-copy-button"]')!,
      ]
    })

    let grown = first
    for (const piece of ["More text", " arrives", " in pieces.\n\n```py\nprint(1)\n", "print(2)\n```\n"]) {
      grown += piece
      await setText(grown)
      await page.waitForTimeout(30)
    }
    await eventually(() => copyButtons().count()).toBe(2)

    const state = await page.evaluate(() => {
      const [paragraph, wrapper, button] = (window as unknown as { kept: Element[] }).kept
      const live = [
        document.querySelector('[data-testid="view"] p'),
        document.querySelector('[data-testid="view"] [data-component="markdown-code"]'),
        document.querySelector('[data-testid="view"] [data-slot="markdown-copy-button"]'),
      ]
      return {
        same: live.map((node, index) => node === [paragraph, wrapper, button][index]),
        selection: getSelection()!.toString(),
        buttonsInFirst: wrapper!.querySelectorAll('[data-slot="markdown-copy-button"]').length,
      }
    })
    expect(state).toEqual({ same: [true, true, true], selection: "paragraph", buttonsInFirst: 1 })
  })

  it("renders each update block by block to what a render at once gives, except a code block still open", async () => {
    const answer =
      "# Plan\n\nWe need $a_1 + b < c$ and `$kept$` here.\n\n```ts\nconst a: number = 1 // one\nconst s = \"&quot;\"\n```\n\n" +
      "1. first\n2. second with **bold**\n\n| x | y |\n|---|---|\n| $1$ | 2 |\n\n$$\n\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}\n$$\n\n" +
      '<div title="raw">raw <b>html</b></div>\n\n```zorblang\n<script>x</script>\n```\n\nLast words [link](https://e.org).\n'
    const steps = 50
    const prefixes = Array.from({ length: steps }, (_, step) => answer.slice(0, Math.ceil(((step + 1) * answer.length) / steps)))
    const differing: string[] = []
    let held = 0
    for (const [index, prefix] of prefixes.entries()) {
      // The same nodes, attributes in any order.
      const difference = await page.evaluate(
        async ([text, resume]) => {
          await window.markdown.stream([text], { resume })
          const streamed = [...document.querySelector('[data-testid="bench"]')!.childNodes]
          const atOnce = document.createElement("template")
          atOnce.innerHTML = await window.markdown.renderOnce(text)
          const expected = [...atOnce.content.childNodes]
          const at = expected.findIndex((node, index) => !streamed[index]?.isEqualNode(node))
          if (at >= 0) return `${(streamed[at] as Element)?.outerHTML}\n----\n${(expected[at] as Element).outerHTML}`
          return streamed.length === expected.length ? "" : `${streamed.length} nodes, not ${expected.length}`
        },
        [prefix, index > 0] as const,
      )
      if (endsInOpenFence(prefix)) {
        held++
        continue
      }
      if (difference) differing.push(difference)
    }
    expect(differing).toEqual([])
    expect(held).toBeGreaterThan(0)
  })

  it("takes a vanished block's wrapper with it", async () => {
    await setText(`${first}Then\n\n\`\`\`\nsecond\n\`\`\`\n`)
    await eventually(() => copyButtons().count()).toBe(2)
    await setText(first)
    await eventually(() => view().locator('[data-component="markdown-code"]').count()).toBe(1)
    await eventually(() => copyButtons().count()).toBe(1)
    expect(await view().locator("pre").allTextContents()).toEqual(["const a = 1\n"])
  })

  it("recolours code on a theme switch without highlighting again", async () => {
    await setText("```ts\nconst greeting = \"hi\"\n```\n")
    const keyword = view().locator('pre span[style*="--syntax-keyword"]').first()
    await keyword.waitFor()
    const before = await keyword.evaluate((span) => {
      ;(window as unknown as { span: Element }).span = span
      return getComputedStyle(span).color
    })
    const parses = await page.evaluate(() => window.markdown.parses())
    await page.evaluate(() => (document.documentElement.dataset.theme = "dark"))
    const after = await keyword.evaluate((span) => ({
      color: getComputedStyle(span).color,
      same: span === (window as unknown as { span: Element }).span,
    }))
    expect(before).toBe("rgb(160, 20, 140)")
    expect(after).toEqual({ color: "rgb(240, 160, 230)", same: true })
    expect(await page.evaluate(() => window.markdown.parses())).toBe(parses)
  })
})

describe("copy and remote images", () => {
  it("copies the code of its own block", async () => {
    await page.context().grantPermissions(["clipboard-read", "clipboard-write"])
    await setText("```\nfirst block\n```\n\n```\nsecond block\n```\n")
    await eventually(() => copyButtons().count()).toBe(2)
    await view().locator('[data-component="markdown-code"]').nth(1).hover()
    await copyButtons().nth(1).click()
    await eventually(() => copyButtons().nth(1).getAttribute("data-copied")).toBe("true")
    expect(await copyButtons().nth(1).getAttribute("aria-label")).toBe("Copied!")
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe("second block\n")
  })

  it("loads a remote image only after a click", async () => {
    const requested: string[] = []
    await page.context().route("https://images.test/**", (route) => {
      requested.push(route.request().url())
      return route.fulfill({ status: 404 })
    })
    await setText("Chart: ![sales chart](https://images.test/chart.png)")
    const load = view().locator('[data-component="markdown-image"] button')
    await load.waitFor()
    await page.waitForTimeout(200)
    expect(requested).toEqual([])
    expect(await load.textContent()).toBe("sales chart")
    await load.click()
    await eventually(() => requested).toEqual(["https://images.test/chart.png"])
  })
})
