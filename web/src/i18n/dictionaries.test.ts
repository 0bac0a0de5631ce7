// Checks of the dictionaries: every key the code translates exists in English, every
// override key exists in English and keeps its English text's placeholders, and the dictionaries
// have the shape and the quoted English texts that the Part gives.

import { readdirSync, readFileSync, statSync } from "node:fs"
import { join, relative, resolve } from "node:path"
import { dict as uiDict } from "@larkspan/ui/i18n/en"
import { describe, expect, it } from "vitest"
import { APP_DICTIONARIES } from "./dictionaries"
import { DESKTOP_DICTIONARIES } from "./desktop"
import { dict as desktopEn } from "./desktop/en"
import { dict as en } from "./en"
import { overrides as bn } from "./bn"
import { overrides as hi } from "./hi"
import { overrides as kn } from "./kn"
import { LOCALES } from "./locales"
import { overrides as ml } from "./ml"
import { overrides as mr } from "./mr"
import { overrides as ta } from "./ta"
import { overrides as te } from "./te"

const REPO = resolve(import.meta.dirname, "../../..")
const SOURCE_ROOTS = ["web/src", "ui/src"]

/** Literal keys passed to a translation call: t("…"), x.t('…'), translate(`…`), translateUi("…"). */
const CALL = /(?<![\w$])(?:t|translate|translateUi)\(\s*(["'`])(\.?[A-Za-z][\w-]*(?:\.[\w-]+)+)\1/g

function literalKeys(source: string): string[] {
  return [...source.matchAll(CALL)].map((match) => {
    const key = match[2] as string
    return key.startsWith(".") ? key.slice(1) : key
  })
}

function sourceFiles(dir: string): string[] {
  const files: string[] = []
  for (const name of readdirSync(dir)) {
    if (name === "node_modules" || name.startsWith(".")) continue
    const path = join(dir, name)
    if (statSync(path).isDirectory()) files.push(...sourceFiles(path))
    else if (/\.tsx?$/.test(name) && !/\.test\.tsx?$/.test(name) && !name.endsWith(".d.ts")) files.push(path)
  }
  return files
}

function placeholders(text: string): string[] {
  return [...text.matchAll(/\{\{\s*([^{}\s]+)\s*\}\}/g)].map((match) => match[1] as string).sort()
}

/** Expands the Part's shorthand "a.b.{c, d}; e" into keys. */
function expand(list: string): string[] {
  return list
    .split(";")
    .map((item) => item.trim())
    .filter(Boolean)
    .flatMap((item) => {
      const match = /^(.*)\{([^}]*)\}(.*)$/.exec(item)
      if (!match) return [item]
      const [, prefix, members, suffix] = match as unknown as [string, string, string, string]
      return members.split(",").map((member) => `${prefix}${member.trim()}${suffix}`)
    })
}

const OVERRIDDEN_72 = expand(
  "command.category.{suggested, view, project, provider, server, session, theme, language, file, context, terminal, settings}; theme.scheme.{system, light, dark}; command.settings.open; command.language.{cycle, set}; common.search.placeholder; common.{goBack, goForward, loading, cancel, connect, disconnect, submit, save, saving, default, close, edit, delete}; language.{en, hi, bn, te, mr, ta, kn, ml}; settings.section.{desktop, server}; settings.tab.{general, shortcuts}; settings.general.section.{appearance, notifications, updates, sounds, display}; settings.general.row.language.{title, description}; settings.general.row.appearance.{title, description}; settings.general.row.theme.{title, description}; settings.general.row.font.{title, description}; settings.updates.row.startup.{title, description}; settings.updates.row.check.{title, description}; settings.updates.action.{checkNow, checking}; settings.updates.toast.latest.{title, description}; settings.providers.title; settings.models.title; settings.agents.{title, description}; settings.permissions.{title, description}; settings.permissions.section.tools",
)

const OVERRIDDEN_35 = expand(
  "app.name.desktop; sidebar.{settings, help}; settings.tab.{general, shortcuts}; settings.section.{desktop, server}; settings.providers.title; settings.models.title; settings.agents.{title, description}; settings.permissions.{title, description}; settings.permissions.section.tools; settings.general.row.language.{title, description}; settings.general.row.appearance.{title, description}; settings.general.row.theme.{title, description}; settings.general.row.font.{title, description}; common.{edit, delete, save, cancel, close}; language.{en, hi, bn, te, mr, ta, kn, ml}",
)

const OVERRIDES: Record<string, { overrides: Record<string, string>; keys: string[] }> = {
  hi: { overrides: hi, keys: OVERRIDDEN_72 },
  bn: { overrides: bn, keys: OVERRIDDEN_72 },
  te: { overrides: te, keys: OVERRIDDEN_72 },
  mr: { overrides: mr, keys: OVERRIDDEN_72 },
  ta: { overrides: ta, keys: OVERRIDDEN_72 },
  kn: { overrides: kn, keys: OVERRIDDEN_35 },
  ml: { overrides: ml, keys: OVERRIDDEN_35 },
}

const english: Record<string, string> = { ...uiDict, ...en, ...desktopEn }

describe("keys used in the code", () => {
  it("finds literal keys in translation calls", () => {
    expect(
      literalKeys(`t("a.b"); language.t('c.d', { x: 1 }); i18n.t(\`e.f\`); translate(".g.h"); t(\`i.\${j}\`); at("k.l"); t("m")`),
    ).toEqual(["a.b", "c.d", "e.f", "g.h"])
  })

  it("exist in the English dictionaries", () => {
    const missing: string[] = []
    let found = 0
    for (const root of SOURCE_ROOTS) {
      for (const file of sourceFiles(join(REPO, root))) {
        for (const key of literalKeys(readFileSync(file, "utf8"))) {
          found++
          if (!Object.hasOwn(english, key)) missing.push(`${relative(REPO, file)}: ${key}`)
        }
      }
    }
    expect(found).toBeGreaterThan(0)
    expect(missing).toEqual([])
  })
})

describe("the override dictionaries", () => {
  it.each(Object.entries(OVERRIDES))("%s overrides exactly the keys of the Part's list", (_code, entry) => {
    expect(Object.keys(entry.overrides).sort()).toEqual([...entry.keys].sort())
  })

  it("list 72 keys for hi, bn, te, mr, ta and 35 for kn, ml", () => {
    expect(new Set(OVERRIDDEN_72).size).toBe(72)
    expect(new Set(OVERRIDDEN_35).size).toBe(35)
  })

  it.each(Object.entries(OVERRIDES))("%s overrides only English keys", (_code, entry) => {
    const unknown = Object.keys(entry.overrides).filter((key) => !Object.hasOwn(en, key))
    expect(unknown).toEqual([])
  })

  it.each(Object.entries(OVERRIDES))("%s keeps the English placeholders", (_code, entry) => {
    const changed = Object.entries(entry.overrides)
      .filter(([key, text]) => placeholders(text).join() !== placeholders(en[key as keyof typeof en]).join())
      .map(([key]) => key)
    expect(changed).toEqual([])
  })

  it.each(Object.entries(OVERRIDES))("%s translates every overridden text and writes the product as Larkspan", (_code, entry) => {
    for (const [key, text] of Object.entries(entry.overrides)) {
      expect(text.trim(), key).not.toBe("")
      expect(text, key).not.toBe(en[key as keyof typeof en])
      if (en[key as keyof typeof en].includes("Larkspan")) expect(text, key).toContain("Larkspan")
    }
  })

  it("start from the complete English dictionary", () => {
    for (const locale of LOCALES) {
      expect(Object.keys(APP_DICTIONARIES[locale]).sort(), locale).toEqual(Object.keys(en).sort())
    }
    expect(APP_DICTIONARIES.ta["prompt.action.send"]).toBe("Send")
    expect(APP_DICTIONARIES.ta["common.cancel"]).toBe(ta["common.cancel"])
  })
})

describe("the English application dictionary", () => {
  const NAMESPACES: Record<string, number> = {
    command: 77,
    theme: 3,
    palette: 4,
    dialog: 61,
    // Two, and the three texts of the question asked before an unexpected sign-in link is used.
    auth: 5,
    profile: 7,
    provider: 67,
    model: 16,
    common: 26,
    prompt: 61,
    mcp: 4,
    context: 30,
    language: 23,
    toast: 32,
    error: 30,
    directory: 1,
    notification: 8,
    home: 3,
    session: 45,
    status: 7,
    lsp: 2,
    terminal: 6,
    sidebar: 13,
    app: 1,
    settings: 114,
    font: 12,
    sound: 45,
    workspace: 25,
  }

  it("has 728 keys in 28 namespaces", () => {
    const counts: Record<string, number> = {}
    for (const key of Object.keys(en)) {
      const namespace = key.split(".")[0] as string
      counts[namespace] = (counts[namespace] ?? 0) + 1
    }
    expect(Object.keys(en)).toHaveLength(728)
    expect(counts).toEqual(NAMESPACES)
  })

  it("uses dotted lower camel case keys and plain texts", () => {
    for (const [key, text] of Object.entries(en)) {
      expect(key).toMatch(/^[a-z][a-zA-Z]*(\.[a-zA-Z0-9_]+)+$/)
      expect(typeof text).toBe("string")
    }
  })

  it("has exactly two texts that span two lines", () => {
    const multiline = Object.entries(en)
      .filter(([, text]) => text.includes("\n"))
      .map(([key]) => key)
    expect(multiline.sort()).toEqual(["error.chain.configFrontmatterError", "error.chain.responseBody"])
  })

  it("shares no key with the kit's dictionary", () => {
    expect(Object.keys(en).filter((key) => Object.hasOwn(uiDict, key))).toEqual([])
  })

  it.each([
    ["app.name.desktop", "Larkspan Desktop"],
    ["theme.scheme.system", "System"],
    ["theme.scheme.light", "Light"],
    ["theme.scheme.dark", "Dark"],
    ["command.theme.set", "Use theme: {{theme}}"],
    ["command.theme.scheme.set", "Use color scheme: {{scheme}}"],
    ["command.language.cycle", "Cycle language"],
    ["command.language.set", "Use language: {{language}}"],
    ["toast.language.title", "Language"],
    ["toast.language.description", "Switched to {{language}}"],
    ["toast.theme.title", "Theme switched"],
    ["toast.scheme.title", "Color scheme"],
    ["common.loading", "Loading"],
    ["common.loading.ellipsis", "..."],
    ["session.review.change.one", "Change"],
    ["session.review.change.other", "Changes"],
    ["workspace.reset.archived.none", "No active sessions will be archived."],
    ["workspace.reset.archived.one", "1 session will be archived."],
    ["workspace.reset.archived.many", "{{count}} sessions will be archived."],
    ["error.chain.responseBody", "Response body:\n{{body}}"],
    ["error.chain.modelNotFound", "Model not found: {{provider}}/{{model}}"],
    ["error.chain.checkConfig", "Check your config (larkspan.json) provider/model names"],
    ["language.en", "English"],
    ["language.hi", "Hindi"],
    ["language.bn", "Bengali"],
    ["language.te", "Telugu"],
    ["language.mr", "Marathi"],
    ["language.ta", "Tamil"],
    ["language.kn", "Kannada"],
    ["language.ml", "Malayalam"],
  ])("holds the Part's text for %s", (key, text) => {
    expect(en[key as keyof typeof en]).toBe(text)
  })
})

describe("the desktop dictionaries", () => {
  it("hold the desktop keys with the Part's English texts", () => {
    expect(desktopEn["desktop.dialog.chooseFolder"]).toBe("Choose a folder")
    expect(desktopEn["desktop.dialog.chooseFile"]).toBe("Choose a file")
    expect(desktopEn["desktop.dialog.saveFile"]).toBe("Save file")
    for (const key of Object.keys(desktopEn)) expect(key.startsWith("desktop.")).toBe(true)
  })

  it.each(LOCALES.filter((locale) => locale !== "en"))("%s has every desktop key, translated, with its placeholders", (locale) => {
    const dictionary: Record<string, string> = DESKTOP_DICTIONARIES[locale]
    expect(Object.keys(dictionary).sort()).toEqual(Object.keys(desktopEn).sort())
    for (const [key, text] of Object.entries(desktopEn)) {
      expect(dictionary[key]?.trim(), key).toBeTruthy()
      expect(dictionary[key], key).not.toBe(text)
      expect(placeholders(dictionary[key] as string)).toEqual(placeholders(text))
    }
  })
})
