import { cleanup, render, screen } from "@solidjs/testing-library"
import { afterEach, describe, expect, it } from "vitest"
import { dict } from "../i18n/en"
import { translateUi } from "../i18n/translate"
import { I18nProvider, useI18n } from "./i18n"

afterEach(cleanup)

describe("the kit's English translator", () => {
  it.each([
    ["a plain key", "ui.common.close", undefined, "Close"],
    ["a filled placeholder", "ui.tool.agent", { type: "Explore" }, "Explore Agent"],
    ["a number parameter", "ui.question.subtitle.answered", { count: 3 }, "3 answered"],
    ["blanks inside the braces", "ui.sessionTurn.retry.inSeconds", { seconds: 12 }, "in 12s"],
    ["an unknown name becomes empty", "ui.tool.agent", { kind: "x" }, " Agent"],
    ["no parameters keep the placeholder", "ui.tool.agent", undefined, "{{type}} Agent"],
    ["a missing key yields the key", "ui.nothing.here", undefined, "ui.nothing.here"],
    ["a missing key with parameters yields the key", "ui.nothing.{{x}}", { x: "1" }, "ui.nothing.{{x}}"],
    ["an inherited member is no key", "toString", undefined, "toString"],
  ])("%s", (_name, key, params, expected) => {
    expect(translateUi(key, params)).toBe(expected)
  })

  it("fills parameters literally, never as patterns", () => {
    expect(translateUi("ui.sessionTurn.status.thinkingWithTopic", { topic: "$& <b>x</b>" })).toBe(
      "Thinking - $& <b>x</b>",
    )
  })

  it("holds the 88 kit keys, all under ui.", () => {
    const keys = Object.keys(dict)
    expect(keys).toHaveLength(88)
    expect(keys.every((key) => key.startsWith("ui."))).toBe(true)
  })
})

describe("useI18n", () => {
  function Probe() {
    const i18n = useI18n()
    return (
      <p>
        {i18n.locale()}: {i18n.t("ui.common.dismiss")}
      </p>
    )
  }

  it("falls back to English without a provider", () => {
    render(() => <Probe />)
    expect(screen.getByText("en: Dismiss")).toBeTruthy()
  })

  it("uses the bridged translator under a provider", () => {
    const value = { locale: () => "ta", t: (key: string) => `[${key}]` }
    render(() => (
      <I18nProvider value={value}>
        <Probe />
      </I18nProvider>
    ))
    expect(screen.getByText("ta: [ui.common.dismiss]")).toBeTruthy()
  })

  it("renders dictionary texts as text, never as markup", () => {
    const value = { locale: () => "en", t: () => "<img src=x onerror=alert(1)>" }
    const { container } = render(() => (
      <I18nProvider value={value}>
        <Probe />
      </I18nProvider>
    ))
    expect(container.querySelector("img")).toBeNull()
    expect(container.textContent).toContain("<img src=x onerror=alert(1)>")
  })
})
