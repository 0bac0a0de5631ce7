import { beforeEach, describe, expect, it, vi } from "vitest"

// The desktop translator keeps module state (it starts once per page), so each test loads a fresh copy.
async function load() {
  vi.resetModules()
  return import("./index")
}

beforeEach(() => {
  localStorage.clear()
})

describe("the desktop translator", () => {
  it("answers in English before initI18n has completed", async () => {
    localStorage.setItem("locale", "hi")
    const desktop = await load()
    expect(desktop.t("desktop.dialog.chooseFolder")).toBe("Choose a folder")
  })

  it("takes the language chosen in the Language context", async () => {
    localStorage.setItem("locale", "hi")
    const desktop = await load()
    expect(await desktop.initI18n()).toBe("hi")
    expect(desktop.t("desktop.dialog.chooseFolder")).toBe(desktop.DESKTOP_DICTIONARIES.hi["desktop.dialog.chooseFolder"])
    expect(desktop.t("desktop.dialog.chooseFolder")).not.toBe("Choose a folder")
  })

  it("also reads application keys, with their placeholders filled", async () => {
    localStorage.setItem("locale", "ta")
    const desktop = await load()
    await desktop.initI18n()
    expect(desktop.t("prompt.action.send")).toBe("Send")
    expect(desktop.t("toast.update.description", { version: "1.2.3" })).toBe(
      "A new version of Larkspan (1.2.3) is now available to install.",
    )
  })

  it("accepts a stored record whose locale is a code", async () => {
    localStorage.setItem("locale", JSON.stringify({ locale: "kn" }))
    const desktop = await load()
    expect(await desktop.initI18n()).toBe("kn")
  })

  it.each([["fr"], ["{}"], ["not json"]])("keeps English for the stored value %j", async (stored) => {
    localStorage.setItem("locale", stored)
    const desktop = await load()
    expect(await desktop.initI18n()).toBe("en")
    expect(desktop.t("desktop.dialog.saveFile")).toBe("Save file")
  })

  it("keeps English, silently, when reading the choice fails", async () => {
    const desktop = await load()
    const locale = await desktop.initI18n(() => {
      throw new Error("no storage")
    })
    expect(locale).toBe("en")
    expect(desktop.t("desktop.dialog.chooseFile")).toBe("Choose a file")
  })

  it("runs once: every call returns the same promise", async () => {
    localStorage.setItem("locale", "ml")
    const desktop = await load()
    const first = desktop.initI18n()
    localStorage.setItem("locale", "bn")
    expect(desktop.initI18n()).toBe(first)
    expect(await first).toBe("ml")
  })

  it("gives no text for a key missing from both dictionaries", async () => {
    const desktop = await load()
    await desktop.initI18n()
    expect(desktop.t("desktop.nothing.here")).toBeUndefined()
  })
})
