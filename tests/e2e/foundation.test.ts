import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { launchApp, type RunningApp } from "./harness"

describe("the application starts and answers its page", () => {
  let app: RunningApp

  beforeAll(async () => {
    app = await launchApp()
  })
  afterAll(async () => {
    await app?.stop()
  })

  it("loads the entry page from the packed assets", async () => {
    expect(await app.session.url()).toBe("app://localhost/")
    expect(await app.session.title()).toBe("Ferncast")
    const root = await app.session.execute<string>("return document.querySelector('#root').innerHTML")
    expect(root).not.toBe("")
  })

  it("answers native commands from the page", async () => {
    expect(await app.invoke("check_app_exists", { appName: "code" })).toBe(true)
    expect(await app.invoke("get_display_backend", { anything: [1, 2] })).toBe(null)
  })

  it("rejects unknown names and bad arguments with the platform's texts", async () => {
    await expect(app.invoke("Kill_sidecar")).rejects.toThrow("command Kill_sidecar not found")
    await expect(app.invoke("check_app_exists")).rejects.toThrow(
      "invalid args `appName` for command `check_app_exists`",
    )
    // A malformed size is an error for the page, never the end of the application.
    await expect(app.invoke("plugin:window|set_size", { label: "main", value: { w: 1 } })).rejects.toThrow(
      "expected a size",
    )
    expect(await app.invoke("check_app_exists", { appName: "still alive" })).toBe(true)
  })

  it("refuses a plug-in command outside the allowed list", async () => {
    await expect(app.invoke("plugin:clipboard-manager|write_text", { text: "x" })).rejects.toThrow(
      "plugin:clipboard-manager|write_text not allowed",
    )
  })

  it("ignores a message that does not carry the launch token", async () => {
    const delivered = await app.session.execute<{ forged: boolean; genuine: boolean }>(`
      const seen = { forged: false, genuine: false }
      await window.__PLATFORM__.event.listen("probe", (e) => { seen[e.payload] = true })
      window.webkit.messageHandlers.platform.postMessage(JSON.stringify({
        token: "not-the-token", id: 424242, cmd: "plugin:event|emit", args: { event: "probe", payload: "forged" } }))
      await window.__PLATFORM__.event.emit("probe", "genuine")
      await new Promise((r) => setTimeout(r, 300))
      return seen`)
    expect(delivered).toEqual({ forged: false, genuine: true })
  })

  it("keeps the main frame on the application's origin", async () => {
    await app.session.execute("location.href = 'http://127.0.0.1:9/elsewhere'; return null")
    await new Promise((r) => setTimeout(r, 500))
    expect(await app.session.url()).toBe("app://localhost/")
  })

  it("serves a client route the entry page and a missing asset not found", async () => {
    const statuses = await app.session.execute<number[]>(`
      const route = await fetch("/projects/some/route")
      const missing = await fetch("/assets/missing-abc.js")
      return [route.status, missing.status, (await route.text()).includes("<div id=\\"root\\">") ? 1 : 0]`)
    expect(statuses).toEqual([200, 404, 1])
  })
})
