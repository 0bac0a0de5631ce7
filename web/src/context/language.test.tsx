import { useI18n } from "@larkspan/ui/context/i18n"
import { render, screen } from "@solidjs/testing-library"
import { createSignal } from "solid-js"
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest"
import { dict as ta } from "../i18n/ta"
import {
  LanguageProvider,
  type LanguageValue,
  type LocaleRecord,
  localStorageRecord,
  memoryRecord,
  useLanguage,
} from "./language"

/** Renders a `LanguageProvider` and hands back its value. */
function mount(record?: LocaleRecord): LanguageValue {
  let value: LanguageValue | undefined
  function Probe() {
    value = useLanguage()
    return null
  }
  render(() => (
    <LanguageProvider record={record}>
      <Probe />
    </LanguageProvider>
  ))
  if (!value) throw new Error("the provider did not render its children")
  return value
}

beforeEach(() => {
  localStorage.clear()
  document.documentElement.removeAttribute("lang")
  document.documentElement.removeAttribute("data-locale")
})

afterEach(() => {
  vi.restoreAllMocks()
})

describe("the translator", () => {
  it("gives the English text of a key", () => {
    const language = mount()
    expect(language.t("common.save")).toBe("Save")
    expect(language.t("command.session.new")).toBe("New session")
  })

  it("fills placeholders from the parameters", () => {
    const language = mount()
    expect(language.t("command.language.set", { language: language.label("hi") })).toBe("Use language: हिन्दी")
    expect(language.t("error.chain.modelNotFound", { provider: "acme", model: "m-1" })).toBe(
      "Model not found: acme/m-1",
    )
    expect(language.t("dialog.mcp.description", { enabled: 2, total: 5 })).toBe("2 of 5 enabled")
  })

  it("keeps a placeholder for which no parameter is given", () => {
    const language = mount()
    expect(language.t("ui.tool.agent")).toBe("{{type}} Agent")
    expect(language.t("error.chain.modelNotFound", { provider: "acme" })).toBe("Model not found: acme/{{model}}")
  })

  it("fills parameters literally, never as replacement patterns", () => {
    const language = mount()
    expect(language.t("toast.language.description", { language: "$& $1" })).toBe("Switched to $& $1")
  })

  it("fills a text that spans two lines", () => {
    const language = mount()
    expect(language.t("error.chain.responseBody", { body: "{}" })).toBe("Response body:\n{}")
  })

  it("gives the key itself for a key that no dictionary holds", () => {
    const language = mount()
    expect(language.t("nothing.here.atAll")).toBe("nothing.here.atAll")
    expect(language.t("toString")).toBe("toString")
  })

  it("drops a leading dot from the key", () => {
    const language = mount()
    expect(language.t(".common.save")).toBe(language.t("common.save"))
  })

  it("leaves counting forms to the caller", () => {
    const language = mount()
    const archived = (count: number) =>
      count === 0
        ? language.t("workspace.reset.archived.none")
        : count === 1
          ? language.t("workspace.reset.archived.one")
          : language.t("workspace.reset.archived.many", { count })
    expect(archived(0)).toBe("No active sessions will be archived.")
    expect(archived(1)).toBe("1 session will be archived.")
    expect(archived(2)).toBe("2 sessions will be archived.")
    expect(language.t("session.review.change.one")).toBe("Change")
    expect(language.t("session.review.change.other")).toBe("Changes")
    expect(language.t("ui.common.file.one")).toBe("file")
    expect(language.t("ui.common.file.other")).toBe("files")
  })

  it("switches language: overridden keys change, the others stay English", () => {
    const language = mount(memoryRecord())
    expect(language.t("common.cancel")).toBe("Cancel")
    language.setLocale("ta")
    expect(language.locale()).toBe("ta")
    expect(language.t("common.cancel")).toBe(ta["common.cancel"])
    expect(language.t("common.cancel")).not.toBe("Cancel")
    expect(language.t("prompt.action.send")).toBe("Send")
    expect(language.t("nothing.here.atAll")).toBe("nothing.here.atAll")
    language.setLocale("en")
    expect(language.t("common.cancel")).toBe("Cancel")
  })

  it("keeps the kit's ui. texts English in every language", () => {
    const language = mount(memoryRecord("hi"))
    expect(language.t("ui.common.close")).toBe("Close")
    expect(language.t("common.close")).not.toBe("Close")
  })

  it("re-renders texts bound to t when the language changes", () => {
    const record = memoryRecord()
    function Label() {
      const language = useLanguage()
      return <span data-testid="label">{language.t("settings.tab.general")}</span>
    }
    render(() => (
      <LanguageProvider record={record}>
        <Label />
      </LanguageProvider>
    ))
    expect(screen.getByTestId("label").textContent).toBe("General")
    record.write("mr")
    expect(screen.getByTestId("label").textContent).toBe("सामान्य")
  })
})

describe("the language list and labels", () => {
  it("offers the eight codes in order", () => {
    const language = mount()
    expect(language.locales).toEqual(["en", "hi", "bn", "te", "mr", "ta", "kn", "ml"])
  })

  it("labels each language in its own script, and any other code as itself", () => {
    const language = mount()
    expect(language.locales.map(language.label)).toEqual([
      "English",
      "हिन्दी",
      "বাংলা",
      "తెలుగు",
      "मराठी",
      "தமிழ்",
      "ಕನ್ನಡ",
      "മലയാളം",
    ])
    expect(language.label("fr")).toBe("fr")
  })
})

describe("the persisted choice", () => {
  it("starts in English without a stored choice", () => {
    expect(mount().locale()).toBe("en")
  })

  it("starts in the stored language", () => {
    localStorage.setItem("locale", "ta")
    const language = mount()
    expect(language.locale()).toBe("ta")
    expect(language.t("common.cancel")).toBe(ta["common.cancel"])
  })

  it.each([["fr"], ["TA"], [" ta"], ['"ta"'], [""]])("starts in English for the stored value %j", (stored) => {
    localStorage.setItem("locale", stored)
    expect(mount().locale()).toBe("en")
  })

  it("starts in English when the storage cannot be read", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied")
    })
    expect(mount().locale()).toBe("en")
  })

  it("stores the chosen code under locale and marks the root element", () => {
    const language = mount()
    expect(document.documentElement.lang).toBe("en")
    expect(document.documentElement.getAttribute("data-locale")).toBe("en")
    language.setLocale("kn")
    expect(language.locale()).toBe("kn")
    expect(localStorage.getItem("locale")).toBe("kn")
    expect(document.documentElement.lang).toBe("kn")
    expect(document.documentElement.getAttribute("data-locale")).toBe("kn")
  })

  it("marks the root element once at start with the stored language", () => {
    localStorage.setItem("locale", "bn")
    mount()
    expect(document.documentElement.lang).toBe("bn")
    expect(document.documentElement.getAttribute("data-locale")).toBe("bn")
  })

  it("ignores a code that is not one of the eight", () => {
    const language = mount()
    language.setLocale("fr" as never)
    expect(language.locale()).toBe("en")
    expect(localStorage.getItem("locale")).toBeNull()
  })

  it("keeps the choice for the page when the storage refuses the write", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("full")
    })
    const language = mount()
    language.setLocale("te")
    expect(language.locale()).toBe("te")
  })

  it("goes through a given record instead of local storage", () => {
    const record = memoryRecord("ml")
    const write = vi.spyOn(record, "write")
    const language = mount(record)
    expect(language.locale()).toBe("ml")
    language.setLocale("hi")
    expect(write).toHaveBeenCalledWith("hi")
    expect(language.locale()).toBe("hi")
    expect(localStorage.getItem("locale")).toBeNull()
  })

  it("accepts a record whose value is an object with locale", () => {
    const [value, setValue] = createSignal<unknown>({ locale: "te" })
    const language = mount({ read: value, write: (locale) => setValue({ locale }) })
    expect(language.locale()).toBe("te")
    language.setLocale("mr")
    expect(language.locale()).toBe("mr")
  })

  it("holds its children back until a record with ready is ready", () => {
    const [ready, setReady] = createSignal(false)
    const record: LocaleRecord = { ...memoryRecord("hi"), ready }
    render(() => (
      <LanguageProvider record={record}>
        <span data-testid="child">shown</span>
      </LanguageProvider>
    ))
    expect(screen.queryByTestId("child")).toBeNull()
    setReady(true)
    expect(screen.getByTestId("child").textContent).toBe("shown")
  })

  it("the local storage record reads and writes the given key", () => {
    localStorage.setItem("lang-test", "bn")
    const record = localStorageRecord("lang-test")
    expect(record.read()).toBe("bn")
    record.write("ta")
    expect(record.read()).toBe("ta")
    expect(localStorage.getItem("lang-test")).toBe("ta")
  })
})

describe("the kit bridge", () => {
  it("gives the kit's components the application's locale and translator", () => {
    const record = memoryRecord("hi")
    function KitText() {
      const i18n = useI18n()
      return (
        <span data-testid="kit" data-locale={i18n.locale()}>
          {i18n.t("ui.common.close")} / {i18n.t("common.close")} / {i18n.t("ui.tool.agent")}
        </span>
      )
    }
    render(() => (
      <LanguageProvider record={record}>
        <KitText />
      </LanguageProvider>
    ))
    const node = screen.getByTestId("kit")
    expect(node.getAttribute("data-locale")).toBe("hi")
    // The application's translator: "ui." texts English, application keys translated, placeholders kept.
    expect(node.textContent).toBe("Close / बंद करें / {{type}} Agent")
    record.write("en")
    expect(node.getAttribute("data-locale")).toBe("en")
    expect(node.textContent).toBe("Close / Close / {{type}} Agent")
  })

  it("fails outside a provider, naming the context", () => {
    function Orphan() {
      useLanguage()
      return null
    }
    expect(() => render(() => <Orphan />)).toThrow("Language context must be used within a context provider")
  })
})
