// The bridge's fetch over the platform's own HTTP page script, with the shell answered by a double.

import { readFileSync } from "node:fs"
import { resolve } from "node:path"
import { afterEach, describe, expect, it, vi } from "vitest"
import { createShellFetch } from "./http"

const httpScript = readFileSync(resolve(import.meta.dirname, "../../../platform/js/http.js"), "utf8")

function installPlatform(invoke: (command: string, args?: Record<string, unknown>) => Promise<unknown>) {
  Object.defineProperty(window, "__PLATFORM__", { value: { core: { invoke } }, configurable: true })
  new Function(httpScript)()
}

describe("aborting a request", () => {
  afterEach(() => {
    delete (window as { __PLATFORM__?: unknown }).__PLATFORM__
  })

  it("cancels the native request and rejects with an AbortError", async () => {
    const calls: [string, unknown][] = []
    let dropSend = (_reason: string) => {}
    installPlatform((command, args) => {
      calls.push([command, args])
      if (command === "plugin:http|fetch") return Promise.resolve(7)
      // The server never answers; the shell drops the pending send when the request is cancelled.
      if (command === "plugin:http|fetch_send") return new Promise((_, reject) => (dropSend = reject))
      if (command === "plugin:http|fetch_cancel") dropSend("cancelled")
      return Promise.resolve(null)
    })
    const fetch = createShellFetch({ url: () => "http://127.0.0.1:4096", password: () => null })
    const controller = new AbortController()
    const answer = fetch("http://127.0.0.1:4096/global/event", { signal: controller.signal })
    await vi.waitFor(() => expect(calls.map((call) => call[0])).toContain("plugin:http|fetch_send"))
    controller.abort()
    await expect(answer).rejects.toMatchObject({ name: "AbortError" })
    expect(calls).toContainEqual(["plugin:http|fetch_cancel", { rid: 7 }])
  })
})
