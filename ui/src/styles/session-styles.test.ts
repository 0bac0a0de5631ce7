// @vitest-environment node
// The session views' style files keep the style sheet's conventions: every rule sits in the
// component layer and is selected by markup attributes, every custom property it reads is a
// design token or one of the few properties the views define, and no colour is written out.

import { readFileSync } from "node:fs"
import { describe, expect, it } from "vitest"

const read = (path: string) => readFileSync(new URL(path, import.meta.url), "utf8")

const SESSION_FILES = [
  "components/session-turn.css",
  "components/tools.css",
  "components/session-views.css",
  "components/selection.css",
  "components/timeline.css",
]

/** The custom properties the session views define and set themselves. */
const VIEW_PROPERTIES = new Set([
  "--session-title-height",
  "--session-turn-sticky-height",
  "--sticky-header-height",
  "--user-message-collapsed-height",
  "--border-angle",
  "--line-comment-z",
  "--line-comment-open-z",
  "--line-comment-popover-z",
  "--session-review-body-size",
])

const catalogue = new Set([...read("tokens.css").matchAll(/(--[a-z0-9-]+)\s*:/g)].map((match) => match[1]))

interface Rule {
  /** The selector (or at-rule prelude) before the block. */
  prelude: string
  /** How many blocks enclose the rule, and the preludes of those blocks. */
  parents: string[]
  /** The declarations directly inside the block. */
  declarations: string
}

/** Splits a style sheet into its blocks, nested ones included. Enough for these files' syntax. */
function rules(css: string): Rule[] {
  const text = css.replace(/\/\*[\s\S]*?\*\//g, "")
  const found: Rule[] = []
  const stack: { rule: Rule; start: number }[] = []
  let segment = 0
  for (let index = 0; index < text.length; index++) {
    const char = text[index]
    if (char === "{") {
      const before = text.slice(segment, index)
      const lastEnd = Math.max(before.lastIndexOf(";"), before.lastIndexOf("}"))
      const prelude = before.slice(lastEnd + 1).trim()
      if (stack.length > 0) stack.at(-1)!.rule.declarations += before.slice(0, lastEnd + 1)
      const rule: Rule = { prelude, parents: stack.map((entry) => entry.rule.prelude), declarations: "" }
      found.push(rule)
      stack.push({ rule, start: index + 1 })
      segment = index + 1
    } else if (char === "}") {
      const entry = stack.pop()
      if (entry) entry.rule.declarations += text.slice(segment, index)
      segment = index + 1
    }
  }
  expect(stack).toEqual([])
  return found
}

/** Splits a selector list at its top-level commas (not those inside `:is(...)`). */
function selectors(list: string): string[] {
  const parts: string[] = []
  let depth = 0
  let start = 0
  for (let index = 0; index < list.length; index++) {
    const char = list[index]
    if (char === "(") depth++
    else if (char === ")") depth--
    else if (char === "," && depth === 0) {
      parts.push(list.slice(start, index).trim())
      start = index + 1
    }
  }
  parts.push(list.slice(start).trim())
  return parts
}

const isAtRule = (prelude: string) => prelude.startsWith("@")
const inKeyframes = (rule: Rule) => rule.parents.some((parent) => parent.startsWith("@keyframes"))

describe.each(SESSION_FILES)("%s", (file) => {
  const css = read(file)
  const all = rules(css)
  const styleRules = all.filter((rule) => !isAtRule(rule.prelude) && !inKeyframes(rule))

  it("puts every rule in the component layer", () => {
    const outside = styleRules.filter((rule) => rule.parents[0] !== "@layer components")
    expect(outside.map((rule) => rule.prelude)).toEqual([])
  })

  it("selects every rule by data-component or data-slot", () => {
    const outermost = styleRules.filter((rule) => rule.parents.every(isAtRule))
    const unkeyed = outermost
      .flatMap((rule) => selectors(rule.prelude))
      .filter((selector) => !/\[data-(component|slot)=/.test(selector))
    expect(unkeyed).toEqual([])
  })

  it("reads only design tokens and the views' own properties", () => {
    const names = [...css.matchAll(/var\(\s*(--[a-z0-9-]+)/g)].map((match) => match[1])
    const unknown = names.filter((name) => !catalogue.has(name) && !VIEW_PROPERTIES.has(name))
    expect([...new Set(unknown)]).toEqual([])
  })

  it("writes no colour out", () => {
    const values = all.map((rule) => rule.declarations).join("\n")
    const literal =
      /#[0-9a-f]{3,8}\b|\b(?:rgba?|hsla?|hwb|lab|lch|oklab|oklch|color)\(|(?<![-\w])(?:white|black|red|green|blue|gray|grey|yellow|orange|purple)(?![-\w])/gi
    const found = [...values.matchAll(literal)].map((match) => match[0])
    expect(found).toEqual([])
  })
})

describe("the check itself", () => {
  it("finds what it is meant to refuse", () => {
    const bad = `.title { color: #fff; }\n@layer components { [data-slot="x"] { color: var(--not-a-token); background: rgb(0 0 0); } }`
    const all = rules(bad)
    expect(all.filter((rule) => rule.parents[0] !== "@layer components" && !isAtRule(rule.prelude)).map((r) => r.prelude)).toEqual([".title"])
    expect(selectors(':is([data-slot="a"], .b), .c')).toEqual([':is([data-slot="a"], .b)', ".c"])
    expect(catalogue.has("--not-a-token")).toBe(false)
    expect(catalogue.has("--surface-raised-base")).toBe(true)
  })
})
