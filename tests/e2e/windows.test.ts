// The main window and later launches on the real binary: links handed over by a second launch,
// and the window's placement across a restart.
import { mkdtempSync, readFileSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { launchAgain, launchApp, type RunningApp } from "./harness"

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms))

describe("a second launch hands over to the running instance", () => {
  let app: RunningApp

  beforeAll(async () => {
    app = await launchApp()
    await app.session.execute(`
      window.__seen = []
      for (const name of ["deep-link://new-url", "deep-link://raw-args"])
        await window.__PLATFORM__.event.listen(name, (e) => window.__seen.push([name, e.payload]))
      return null`)
  })
  afterAll(async () => {
    await app?.stop()
  })

  const seen = () => app.session.execute<[string, unknown][]>("return window.__seen.splice(0)")

  it("publishes the window global and the deep-link page API", async () => {
    const page = await app.session.execute<unknown>(`return {
      updaterEnabled: window.__FERNCAST__.updaterEnabled,
      api: Object.keys(window.__PLATFORM__["deep-link"]).sort() }`)
    // This build has no update endpoint, so updates are off.
    expect(page).toEqual({ updaterEnabled: false, api: ["getCurrent", "onOpenUrl"] })
    expect(await app.invoke("plugin:window-state|filename")).toBe(".window-state.json")
    expect(await app.invoke("plugin:decorations|show_snap_overlay")).toBe(null)
    expect(await app.invoke("plugin:deep-link|get_current")).toBe(null)
  })

  it("announces a link, keeps it once for the page and ends with status 0", async () => {
    const second = await launchAgain(app, ["larkspan://open?x=1"])
    expect(second.code).toBe(0)
    await sleep(500)
    const events = await seen()
    expect(events).toContainEqual(["deep-link://new-url", ["larkspan://open?x=1"]])
    const raw = events.filter(([name]) => name === "deep-link://raw-args")
    expect(raw).toHaveLength(1)
    expect((raw[0][1] as string[]).slice(1)).toEqual(["larkspan://open?x=1"])
    // The link is handed out once: to this call, or already to the page's own deep-link handling.
    expect([[], ["larkspan://open?x=1"]]).toContainEqual(await app.invoke("get_startup_deep_links"))
    expect(await app.invoke("get_startup_deep_links")).toEqual([])
    expect(await app.session.execute("return window.__PLATFORM__['deep-link'].getCurrent()")).toEqual([
      "larkspan://open?x=1",
    ])
    expect(app.output()).toContain('[deep-link] single_instance link detected: ["larkspan://open?x=1"]')
  })

  it("announces only the raw arguments of a launch without links", async () => {
    const second = await launchAgain(app, ["--some-flag", "/tmp/file.txt"])
    expect(second.code).toBe(0)
    await sleep(500)
    const events = await seen()
    expect(events.map(([name]) => name)).toEqual(["deep-link://raw-args"])
    expect(await app.invoke("get_startup_deep_links")).toEqual([])
  })
})

describe("the window placement", () => {
  const home = mkdtempSync(join(tmpdir(), "larkspan-e2e-placement-"))
  afterAll(() => rmSync(home, { recursive: true, force: true }))

  type Rect = { x: number; y: number; width: number; height: number }
  const rect = (app: RunningApp) => app.session.command<Rect>("GET", "/window/rect")

  it("survives a restart", async () => {
    const first = await launchApp({ home })
    const wanted = { x: 120, y: 90, width: 900, height: 640 }
    try {
      await first.session.command("POST", "/window/rect", wanted)
      await sleep(1000) // the saver writes about 200 ms after the last move
      expect(await rect(first)).toMatchObject(wanted)
      const saved = JSON.parse(readFileSync(join(home, ".config/app.larkspan.desktop/.window-state.json"), "utf8"))
      expect(saved.main).toMatchObject(wanted)
    } finally {
      await first.stop()
    }
    const again = await launchApp({ home })
    try {
      await sleep(300)
      expect(await rect(again)).toMatchObject(wanted)
    } finally {
      await again.stop()
    }
  })
})
