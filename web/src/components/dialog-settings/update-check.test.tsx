import { createRoot } from "solid-js"
import { describe, expect, it, vi } from "vitest"
import { LanguageProvider, memoryRecord } from "../../context/language"
import { type Platform, PlatformProvider } from "../../context/platform"
import { fakePlatform } from "../../context/platform.fake"
import { createUpdateCheck } from "./update-check"

type Toast = { title?: string; description?: string; variant?: string; actions?: Array<{ label: string; onClick: () => void }> }
const toasts = vi.hoisted(() => [] as Toast[])
vi.mock("@larkspan/ui/toast", async (original) => ({
  ...(await original<typeof import("@larkspan/ui/toast")>()),
  showToast: (options: Toast) => (toasts.push(options), 0),
}))

function checker(overrides: Partial<Platform>) {
  const platform = fakePlatform({ updaterEnabled: true, ...overrides })
  let check!: ReturnType<typeof createUpdateCheck>
  createRoot(() => (
    <PlatformProvider value={platform}>
      <LanguageProvider record={memoryRecord("en")}>
        {(() => {
          check = createUpdateCheck()
          return null
        })()}
      </LanguageProvider>
    </PlatformProvider>
  ))
  return check
}

describe("Check now", () => {
  it.each([
    ["no update", { updateAvailable: false }, { title: "You're up to date" }],
    ["a failed check", { updateAvailable: false, error: "network down" }, { variant: "error", title: "Request failed", description: "network down" }],
    ["an update", { updateAvailable: true, version: "2.0.0" }, { title: "Update available" }],
  ])("%s", async (_, answer, toast) => {
    toasts.length = 0
    const check = checker({ checkUpdate: async () => answer })
    const pending = check.check()
    expect(check.checking()).toBe(true)
    await pending
    expect(check.checking()).toBe(false)
    expect(toasts).toHaveLength(1)
    expect(toasts[0]).toMatchObject(toast)
  })

  it.each([
    ["restarts after an install", true, 1],
    ["shows an error and does not restart when nothing was installed", false, 0],
  ])("Install and restart %s", async (_, installed, restarts) => {
    toasts.length = 0
    const restart = vi.fn(async () => {})
    const check = checker({ checkUpdate: async () => ({ updateAvailable: true, version: "2.0.0" }), update: async () => installed, restart })
    await check.check()
    toasts[0]?.actions?.find((action) => action.label === "Install and restart")?.onClick()
    await new Promise((resolve) => setTimeout(resolve, 0))
    expect(restart).toHaveBeenCalledTimes(restarts)
    expect(toasts.some((toast) => toast.variant === "error")).toBe(!installed)
  })

  it("cannot check when updates are off in this build", () => {
    expect(checker({ updaterEnabled: false }).canCheck()).toBe(false)
  })
})
