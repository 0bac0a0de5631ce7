import { afterEach, describe, expect, it, vi } from "vitest"
import { readClipboardImage } from "./clipboard-image"
import { notify } from "./notify"
import { createUpdates } from "./updates"

function installPlugins(plugins: Record<string, unknown>) {
  Object.defineProperty(window, "__PLATFORM__", { value: plugins, configurable: true })
}

afterEach(() => {
  delete (window as { __PLATFORM__?: unknown }).__PLATFORM__
})

describe("updates", () => {
  it("answers no update without asking the updater when updates are off", async () => {
    const check = vi.fn()
    installPlugins({ updater: { check } })
    const updates = createUpdates(false, () => "linux")
    expect(await updates.checkUpdate()).toEqual({ updateAvailable: false })
    expect(check).not.toHaveBeenCalled()
  })

  it.each<{ name: string; check: () => Promise<unknown>; answer: object; installed: boolean }>([
    {
      name: "a failed check reports its failure",
      check: () => Promise.reject(new Error("offline")),
      answer: { updateAvailable: false, error: "offline" },
      installed: false,
    },
    { name: "no update", check: async () => null, answer: { updateAvailable: false }, installed: false },
    {
      name: "a failed download reports its failure",
      check: async () => ({ version: "2.0.0", download: () => Promise.reject(new Error("disk full")), install: vi.fn() }),
      answer: { updateAvailable: false, error: "disk full" },
      installed: false,
    },
    {
      name: "a downloaded update installs",
      check: async () => ({ version: "2.0.0", download: async () => null, install: vi.fn(async () => null) }),
      answer: { updateAvailable: true, version: "2.0.0" },
      installed: true,
    },
    {
      name: "a failed install answers false",
      check: async () => ({ version: "2.0.0", download: async () => null, install: () => Promise.reject(new Error("x")) }),
      answer: { updateAvailable: true, version: "2.0.0" },
      installed: false,
    },
  ])("$name", async ({ check, answer, installed }) => {
    const found = check()
    installPlugins({ updater: { check: () => found } })
    const updates = createUpdates(true, () => "linux")
    expect(await updates.checkUpdate()).toEqual(answer)
    expect(await updates.update()).toBe(installed)
  })
})

describe("notify", () => {
  it.each<{ name: string; granted: boolean; request: string; focused: boolean | Error; shown: boolean }>([
    { name: "while the window has focus", granted: true, request: "granted", focused: true, shown: false },
    { name: "while the window has no focus", granted: true, request: "granted", focused: false, shown: true },
    { name: "after permission is granted on request", granted: false, request: "granted", focused: false, shown: true },
    { name: "when permission is denied", granted: false, request: "denied", focused: false, shown: false },
  ])("$name", async ({ granted, request, focused, shown }) => {
    const sendNotification = vi.fn(async () => null)
    installPlugins({
      notification: { isPermissionGranted: async () => granted, requestPermission: async () => request, sendNotification },
      window: { getCurrent: () => ({ isFocused: async () => focused }) },
    })
    await notify("Done", undefined)
    expect(sendNotification.mock.calls).toEqual(shown ? [[{ title: "Done", body: "" }]] : [])
  })
})

describe("clipboard image", () => {
  it.each<{ name: string; image: unknown }>([
    { name: "no image", image: null },
    { name: "empty bytes", image: { rgba: async () => new Uint8Array(), size: async () => ({ width: 1, height: 1 }) } },
  ])("answers null for $name", async ({ image }) => {
    installPlugins({ "clipboard-manager": { readImage: async () => image } })
    expect(await readClipboardImage()).toBeNull()
  })
})
