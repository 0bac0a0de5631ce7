import { createRoot } from "solid-js"
import { describe, expect, it } from "vitest"
import { GLOBAL_STORAGE } from "../../context/persist"
import { PlatformProvider } from "../../context/platform"
import { fakePlatform, fakeStorage } from "../../context/platform.fake"
import { createOpenChoice, OPEN_APP_KEY } from "./open-choice"

const settle = () => new Promise((resolve) => setTimeout(resolve, 30))

/** Starts the choice on Windows with a stored record and the given check answers. */
function start(stored: string | undefined, check: (app: string) => Promise<boolean>) {
  const platform = fakePlatform({ os: "windows", checkAppExists: check })
  platform.files.set(
    GLOBAL_STORAGE,
    fakeStorage(stored === undefined ? {} : { [OPEN_APP_KEY]: JSON.stringify({ app: stored }) }),
  )
  let choice!: ReturnType<typeof createOpenChoice>
  const dispose = createRoot((dispose) => {
    PlatformProvider({
      value: platform,
      get children() {
        choice = createOpenChoice({ platform, navigatorInfo: () => ({ platform: "Linux x86_64" }) })
        return null
      },
    })
    return dispose
  })
  const record = () => JSON.parse(platform.files.get(GLOBAL_STORAGE)!.data.get(OPEN_APP_KEY) ?? "null")
  return { choice, record, dispose }
}

describe("the open-in choice", () => {
  it("keeps a saved cursor through a start whose checks answer first or fail", async () => {
    for (const check of [async (app: string) => app === "cursor", async () => Promise.reject(new Error("no shell"))]) {
      const { choice, record, dispose } = start("cursor", check)
      expect(choice.current().label).toBe("File Explorer")
      await settle()
      expect(record()).toEqual({ app: "cursor" })
      dispose()
    }
  })

  it("shows the saved choice once it is offered, and corrects one that is not", async () => {
    const offered = start("cursor", async (app) => app === "cursor" || app === "code")
    await settle()
    expect(offered.choice.options().map((option) => option.label)).toEqual(["File Explorer", "VS Code", "Cursor"])
    expect(offered.choice.current().label).toBe("Cursor")
    offered.dispose()

    const foreign = start("xcode", async () => false)
    await settle()
    expect(foreign.record()).toEqual({ app: "finder" })
    foreign.dispose()
  })

  it("remembers only the ids a stored choice may hold", async () => {
    const { choice, record, dispose } = start(undefined, async () => true)
    await settle()
    choice.choose("zed")
    choice.choose("not-an-app")
    await settle()
    expect(record()).toEqual({ app: "zed" })
    expect(choice.current().label).toBe("Zed")
    dispose()
  })
})
