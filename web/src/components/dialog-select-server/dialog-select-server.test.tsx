import { DialogProvider, useDialog } from "@larkspan/ui/dialog"
import { createMemoryHistory, MemoryRouter, Route } from "@solidjs/router"
import { cleanup, fireEvent, render, screen, waitFor } from "@solidjs/testing-library"
import { type JSX, onMount } from "solid-js"
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest"
import { LanguageProvider, memoryRecord } from "../../context/language"
import { PlatformProvider } from "../../context/platform"
import { fakePlatform, fakeStorage } from "../../context/platform.fake"
import { ServerProvider, type ServerValue, useServer } from "../../context/server"
import { DialogSelectServer } from "./dialog-select-server"

beforeEach(() => {
  vi.spyOn(window, "scrollTo").mockImplementation(() => {})
})
afterEach(() => {
  cleanup()
  vi.restoreAllMocks()
})

const HEALTH: Record<string, { healthy: boolean; version?: string }> = {
  "127.0.0.1:5000": { healthy: true, version: "1.1.53" },
  "a.example": { healthy: true, version: "2.0.0" },
  "b.example": { healthy: false },
  "new.example": { healthy: true },
}

async function fakeFetch(input: RequestInfo | URL): Promise<Response> {
  const host = String(input).replace(/^https?:\/\//, "").replace(/\/global\/health$/, "")
  const answer = HEALTH[host]
  if (!answer) throw new TypeError("Load failed")
  return new Response(JSON.stringify(answer), { headers: { "Content-Type": "application/json" } })
}

function mount(options: { defaultServer?: string | null } = {}) {
  const setDefault = vi.fn(async (_url: string | null) => {})
  const platform = fakePlatform({
    fetch: fakeFetch,
    getDefaultServerUrl: async () => options.defaultServer ?? null,
    setDefaultServerUrl: setDefault,
  })
  const stored = { list: ["http://b.example", "http://c.example", "http://a.example"], currentSidecarUrl: "", projects: {}, lastProject: {} }
  platform.files.set("larkspan.global.dat", fakeStorage({ server: JSON.stringify(stored) }))
  const history = createMemoryHistory()
  history.set({ value: "/elsewhere" })
  let server!: ServerValue

  const Open = () => {
    const dialog = useDialog()
    server = useServer()
    onMount(() => dialog.show(() => <DialogSelectServer />))
    return null
  }
  const Root = (props: { children?: JSX.Element }) => (
    <PlatformProvider value={platform}>
      <LanguageProvider record={memoryRecord("en")}>
        <ServerProvider defaultUrl="http://127.0.0.1:5000" isSidecar>
          <DialogProvider>{props.children}</DialogProvider>
        </ServerProvider>
      </LanguageProvider>
    </PlatformProvider>
  )
  render(() => (
    <MemoryRouter history={history} root={Root}>
      <Route path="*" component={Open} />
    </MemoryRouter>
  ))
  return { server: () => server, history, setDefault }
}

const rowKeys = () =>
  [...document.querySelectorAll('[data-slot="list-item"]')].map((row) => row.getAttribute("data-key"))
const row = (url: string) => document.querySelector(`[data-slot="list-item"][data-key="${url}"]`) as HTMLElement

describe("DialogSelectServer", () => {
  it("lists the current server first, then healthy and unhealthy ones, with the default marked", async () => {
    mount({ defaultServer: "a.example/" })
    // Before the first round of checks every server is of unknown health and the stored order holds.
    await waitFor(() => expect(rowKeys()).toHaveLength(4))
    expect(rowKeys()).toEqual(["http://127.0.0.1:5000", "http://b.example", "http://c.example", "http://a.example"])
    await waitFor(() =>
      expect(rowKeys()).toEqual(["http://127.0.0.1:5000", "http://a.example", "http://b.example", "http://c.example"]),
    )
    expect(row("http://127.0.0.1:5000").textContent).toContain("Current Server")
    await waitFor(() => expect(row("http://a.example").textContent).toContain("Default"))
    expect(row("http://a.example").textContent).toContain("2.0.0")
    expect(row("http://b.example").querySelector("[data-unhealthy]")).not.toBeNull()
    expect(screen.getByText("Servers")).toBeTruthy()
  })

  it("ignores an unhealthy server and switches to a healthy one, going to /", async () => {
    const { server, history } = mount()
    await waitFor(() => expect(row("http://b.example").querySelector("[data-unhealthy]")).not.toBeNull())
    fireEvent.click(row("http://b.example"))
    expect(server().url()).toBe("http://127.0.0.1:5000")
    fireEvent.click(row("http://a.example"))
    expect(server().url()).toBe("http://a.example")
    await waitFor(() => expect(history.get()).toBe("/"))
  })

  it("adds a server only when it answers as healthy", async () => {
    const { server } = mount()
    await waitFor(() => expect(rowKeys()).toHaveLength(4))
    fireEvent.click(screen.getByText("Add server"))
    const input = (await waitFor(() => screen.getByPlaceholderText("http://localhost:4096"))) as HTMLInputElement
    fireEvent.input(input, { target: { value: "down.example" } })
    fireEvent.keyDown(input, { key: "Enter" })
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("Could not connect to server"))
    fireEvent.input(input, { target: { value: " new.example/ " } })
    fireEvent.keyDown(input, { key: "Enter" })
    await waitFor(() => expect(server().url()).toBe("http://new.example"))
    expect(server().list()).toContain("http://new.example")
  })

  it("edits a server that is not active without changing the active one", async () => {
    const { server } = mount()
    await waitFor(() => expect(rowKeys()).toHaveLength(4))
    const trigger = row("http://a.example").parentElement!.querySelector('[data-slot="server-row-menu"]') as HTMLElement
    fireEvent.keyDown(trigger, { key: "Enter" })
    fireEvent.keyDown(await waitFor(() => screen.getByText("Edit")), { key: "Enter" })
    const input = (await waitFor(() => document.querySelector('[data-slot="server-edit-input"]'))) as HTMLInputElement
    expect(input.value).toBe("http://a.example")
    fireEvent.input(input, { target: { value: "new.example" } })
    fireEvent.keyDown(input, { key: "Enter" })
    await waitFor(() => expect(server().list()).toContain("http://new.example"))
    expect(server().list()).not.toContain("http://a.example")
    expect(server().url()).toBe("http://127.0.0.1:5000")
  })

  it("clears the default when the default server is deleted", async () => {
    const { server, setDefault } = mount({ defaultServer: "http://a.example" })
    await waitFor(() => expect(row("http://a.example").textContent).toContain("Default"))
    const trigger = row("http://a.example").parentElement!.querySelector('[data-slot="server-row-menu"]') as HTMLElement
    fireEvent.keyDown(trigger, { key: "Enter" })
    fireEvent.keyDown(await waitFor(() => screen.getByText("Delete")), { key: "Enter" })
    await waitFor(() => expect(setDefault).toHaveBeenCalledWith(null))
    expect(server().list()).not.toContain("http://a.example")
  })
})
