import { describe, expect, it } from "vitest"
import { choiceCorrection, currentOption, detectOs, openOptions } from "./open-in"

describe("detectOs", () => {
  it.each([
    [{ desktopOs: "windows", platform: "MacIntel" }, "windows"],
    [{ platform: "MacIntel" }, "macos"],
    [{ platform: "Win32" }, "windows"],
    [{ platform: "", userAgent: "Mozilla/5.0 (X11; Linux x86_64)" }, "linux"],
    [{ platform: "FreeBSD amd64" }, "unknown"],
  ])("%j is %s", (input, expected) => {
    expect(detectOs(input)).toBe(expected)
  })
})

describe("openOptions", () => {
  const labels = (os: Parameters<typeof openOptions>[0], available: Record<string, boolean>) =>
    openOptions(os, available).map((option) => option.label)

  it("offers only the file manager before the checks answer", () => {
    expect(labels("windows", { finder: true })).toEqual(["File Explorer"])
    expect(labels("macos", { finder: true })).toEqual(["Finder"])
    expect(labels("linux", { finder: true })).toEqual(["File Manager"])
    expect(labels("unknown", { vscode: true })).toEqual(["File Manager"])
  })

  it("adds the installed applications in table order", () => {
    expect(labels("windows", { finder: true, "sublime-text": true, zed: true, vscode: true, cursor: true, xcode: true })).toEqual([
      "File Explorer",
      "VS Code",
      "Cursor",
      "Zed",
      "Sublime Text",
    ])
    const mac = openOptions("macos", { xcode: true, vscode: true })
    expect(mac.map((option) => [option.id, option.app])).toEqual([
      ["finder", undefined],
      ["vscode", "Visual Studio Code"],
      ["xcode", "Xcode"],
    ])
  })
})

describe("the stored choice", () => {
  const windowsAnswered = openOptions("windows", { finder: true, cursor: true })
  const base = { desktop: true, checks: "answered" as const, recordReady: true, options: windowsAnswered }

  it.each<[string, Partial<Parameters<typeof choiceCorrection>[0]>, string | undefined]>([
    ["xcode on Windows is replaced by finder once the options are known", { stored: "xcode" }, "finder"],
    ["an offered choice stays", { stored: "cursor" }, undefined],
    ["nothing is stored while the checks are pending", { stored: "cursor", checks: "pending", options: openOptions("windows", { finder: true }) }, undefined],
    ["nothing is stored after a failed check", { stored: "cursor", checks: "failed", options: openOptions("windows", { finder: true }) }, undefined],
    ["nothing is stored before the record is read", { stored: undefined, recordReady: false }, undefined],
    ["nothing is stored off the desktop", { stored: "xcode", desktop: false }, undefined],
  ])("%s", (_name, change, expected) => {
    expect(choiceCorrection({ ...base, stored: undefined, ...change })).toBe(expected)
  })

  it("shows the first option without storing while the stored one is not offered", () => {
    const pending = openOptions("windows", { finder: true })
    expect(currentOption(pending, "cursor").id).toBe("finder")
    expect(currentOption(windowsAnswered, "cursor").label).toBe("Cursor")
  })
})
