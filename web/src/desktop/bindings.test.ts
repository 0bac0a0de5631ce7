import { afterEach, beforeEach, describe, expect, it, vi } from "vitest"
import { type InitStep, makeEvent, shellCommands, shellEvents } from "./bindings"
import type { ChannelLike } from "./page-api"

function fakePlatform() {
  const invoke = vi.fn()
  const listen = vi.fn(() => Promise.resolve(() => {}))
  const once = vi.fn(() => Promise.resolve(() => {}))
  const emit = vi.fn(() => Promise.resolve())
  const emitTo = vi.fn(() => Promise.resolve())
  window.__PLATFORM__ = {
    core: { invoke, Channel: class {} as never },
    event: { listen, once, emit, emitTo },
  }
  return { invoke, listen, once, emit, emitTo }
}

let platform: ReturnType<typeof fakePlatform>

beforeEach(() => {
  platform = fakePlatform()
})

afterEach(() => {
  delete window.__PLATFORM__
})

const channel = { id: 3, onmessage: () => {}, toJSON: () => ({ $channel: 3 }) } as ChannelLike<InitStep>

describe("shellCommands", () => {
  const cases: [string, () => Promise<unknown>, string, Record<string, unknown> | undefined][] = [
    ["getStartupDeepLinks", () => shellCommands.getStartupDeepLinks(), "get_startup_deep_links", undefined],
    ["killSidecar", () => shellCommands.killSidecar(), "kill_sidecar", undefined],
    ["installCli", () => shellCommands.installCli(), "install_cli", undefined],
    ["awaitInitialization", () => shellCommands.awaitInitialization(channel), "await_initialization", { events: channel }],
    ["getDefaultServerUrl", () => shellCommands.getDefaultServerUrl(), "get_default_server_url", undefined],
    ["setDefaultServerUrl", () => shellCommands.setDefaultServerUrl(null), "set_default_server_url", { url: null }],
    ["getDisplayBackend", () => shellCommands.getDisplayBackend(), "get_display_backend", undefined],
    ["setDisplayBackend", () => shellCommands.setDisplayBackend("wayland"), "set_display_backend", { backend: "wayland" }],
    ["parseMarkdownCommand", () => shellCommands.parseMarkdownCommand("# hi"), "parse_markdown_command", { markdown: "# hi" }],
    ["checkAppExists", () => shellCommands.checkAppExists("Finder"), "check_app_exists", { appName: "Finder" }],
  ]

  it.each(cases)("%s invokes %s with its keyed arguments", (_, call, command, args) => {
    const answer = Promise.resolve("answer")
    platform.invoke.mockReturnValue(answer)
    const result = call()
    expect(platform.invoke).toHaveBeenCalledTimes(1)
    expect(platform.invoke.mock.calls[0]).toEqual(args === undefined ? [command, undefined] : [command, args])
    // The platform's promise comes back as it is: no wrapping of the answer or the error.
    expect(result).toBe(answer)
  })

  it("lets the shell's error text reject the call unchanged", async () => {
    platform.invoke.mockReturnValue(Promise.reject("CLI installation is only supported on macOS & Linux"))
    await expect(shellCommands.installCli()).rejects.toBe("CLI installation is only supported on macOS & Linux")
  })

  it("has exactly the ten commands", () => {
    expect(Object.keys(shellCommands)).toEqual(cases.map(([name]) => name))
  })
})

describe("makeEvent", () => {
  it("listens, listens once and emits for all windows", async () => {
    const event = makeEvent<{ n: number }>("some-event")
    const handler = vi.fn()
    await event.listen(handler)
    await event.once(handler)
    await event.emit({ n: 1 })
    expect(platform.listen).toHaveBeenCalledWith("some-event", handler, undefined)
    expect(platform.once).toHaveBeenCalledWith("some-event", handler, undefined)
    expect(platform.emit).toHaveBeenCalledWith("some-event", { n: 1 })
    expect(platform.emitTo).not.toHaveBeenCalled()
  })

  it("scopes the same operations to one window", async () => {
    const event = makeEvent<null>("some-event")
    const handler = vi.fn()
    const main = event({ label: "main" })
    await main.listen(handler)
    await main.once(handler)
    await main.emit(null)
    expect(platform.listen).toHaveBeenCalledWith("some-event", handler, { target: "main" })
    expect(platform.once).toHaveBeenCalledWith("some-event", handler, { target: "main" })
    expect(platform.emitTo).toHaveBeenCalledWith("main", "some-event", null)
    expect(platform.emit).not.toHaveBeenCalled()
  })

  it("names the loading-window-complete event", async () => {
    await shellEvents.loadingWindowComplete.emit(null)
    expect(platform.emit).toHaveBeenCalledWith("loading-window-complete", null)
  })
})
