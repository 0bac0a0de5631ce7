import { render, waitFor } from "@solidjs/testing-library"
import { afterEach, describe, expect, it, vi } from "vitest"
import { type Platform, PlatformProvider } from "./platform"
import { fakePlatform, fakeStorage } from "./platform.fake"
import { ServerProvider, type ServerValue, useServer } from "./server"

afterEach(() => {
  vi.useRealTimers()
})

const healthy = () =>
  new Response(JSON.stringify({ healthy: true, version: "1.1.53" }), { headers: { "Content-Type": "application/json" } })

async function mount(options: { stored?: unknown; defaultUrl?: string; isSidecar?: boolean; fetch?: Platform["fetch"] }) {
  const platform = fakePlatform({ fetch: options.fetch ?? (async () => healthy()) })
  const global = fakeStorage(options.stored === undefined ? {} : { server: JSON.stringify(options.stored) })
  platform.files.set("larkspan.global.dat", global)
  let server!: ServerValue
  const Probe = () => {
    server = useServer()
    return <span data-testid="ready" />
  }
  const view = render(() => (
    <PlatformProvider value={platform}>
      <ServerProvider defaultUrl={options.defaultUrl ?? "http://127.0.0.1:5000/"} isSidecar={options.isSidecar ?? true}>
        <Probe />
      </ServerProvider>
    </PlatformProvider>
  ))
  await waitFor(() => expect(view.getByTestId("ready")).toBeTruthy())
  const saved = () => JSON.parse(global.data.get("server") ?? "null")
  return { server, saved, view, platform }
}

describe("Server", () => {
  it("replaces the previous start's address by the shell's answer and makes it active", async () => {
    const stored = {
      list: ["http://remote.example:4096", "http://127.0.0.1:4000"],
      currentSidecarUrl: "http://127.0.0.1:4000/",
      projects: { local: [{ worktree: "/w", expanded: true }] },
      lastProject: {},
    }
    const { server, saved } = await mount({ stored })
    expect(server.url()).toBe("http://127.0.0.1:5000")
    expect(server.list()).toEqual(["http://remote.example:4096", "http://127.0.0.1:5000"])
    expect(saved().currentSidecarUrl).toBe("http://127.0.0.1:5000/")
    expect(server.isLocal()).toBe(true)
    expect(server.name()).toBe("127.0.0.1:5000")
    // Local servers share one project list whatever their port.
    expect(server.projects.list()).toEqual([{ worktree: "/w", expanded: true }])
  })

  it("adds nothing to the list for a server the shell did not start", async () => {
    const { server } = await mount({ defaultUrl: "remote.example:4096", isSidecar: false })
    expect(server.url()).toBe("http://remote.example:4096")
    expect(server.list()).toEqual([])
  })

  it("falls back to the next server, then to the shell's address, when the active one is removed", async () => {
    const { server } = await mount({})
    server.add("a.example")
    server.add("b.example")
    server.setActive("http://a.example/")
    server.remove("a.example")
    expect(server.url()).toBe("http://127.0.0.1:5000")
    server.setActive("b.example")
    server.remove("http://127.0.0.1:5000")
    server.remove("b.example")
    expect(server.list()).toEqual([])
    expect(server.url()).toBe("http://127.0.0.1:5000")
    server.add("  ")
    expect(server.list()).toEqual([])
  })

  it("keeps project lists per server key", async () => {
    const { server, saved } = await mount({})
    server.projects.open("/a")
    server.projects.open("/b")
    server.projects.open("/a")
    server.projects.collapse("/a")
    server.projects.move("/a", 0)
    server.projects.touch("/a")
    expect(server.projects.list()).toEqual([
      { worktree: "/a", expanded: false },
      { worktree: "/b", expanded: true },
    ])
    expect(server.projects.last()).toBe("/a")
    server.add("remote.example")
    expect(server.projects.list()).toEqual([])
    server.projects.open("/r")
    server.projects.close("/unknown")
    expect(saved().projects).toEqual({
      local: [
        { worktree: "/a", expanded: false },
        { worktree: "/b", expanded: true },
      ],
      "http://remote.example": [{ worktree: "/r", expanded: true }],
    })
  })

  it("checks the active server's health at once and every 10 s, and drops answers for another server", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true })
    const answers: Array<(response: Response) => void> = []
    const fetch = vi.fn(() => new Promise<Response>((resolve) => answers.push(resolve)))
    const { server } = await mount({ fetch })
    expect(server.healthy()).toBeUndefined()
    expect(fetch).toHaveBeenCalledTimes(1)
    // A check that gets no answer is cut at 3 s and counts as unhealthy.
    await vi.advanceTimersByTimeAsync(3_000)
    expect(server.healthy()).toBe(false)
    expect(fetch).toHaveBeenCalledTimes(1)
    await vi.advanceTimersByTimeAsync(7_000)
    expect(fetch).toHaveBeenCalledTimes(2)

    // An answer for the previous server is dropped.
    server.add("other.example")
    expect(server.healthy()).toBeUndefined()
    answers[2]!(new Response(JSON.stringify({ healthy: false }), { headers: { "Content-Type": "application/json" } }))
    await vi.waitFor(() => expect(server.healthy()).toBe(false))
    answers[1]!(healthy())
    await vi.advanceTimersByTimeAsync(10)
    expect(server.healthy()).toBe(false)
  })
})
