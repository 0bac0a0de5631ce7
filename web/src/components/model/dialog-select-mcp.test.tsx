import { DialogProvider, useDialog } from "@larkspan/ui/dialog"
import { cleanup, fireEvent, render, waitFor } from "@solidjs/testing-library"
import { onMount } from "solid-js"
import { createStore } from "solid-js/store"
import { afterEach, describe, expect, it, vi } from "vitest"
import { LanguageProvider, memoryRecord } from "../../context/language"
import type { McpStatus } from "../../sdk"
import { DialogSelectMcp } from "./dialog-select-mcp"

const fake = vi.hoisted(() => ({
  toasts: [] as Array<{ title?: string; description?: string }>,
  client: { mcp: { connect: vi.fn(), disconnect: vi.fn(), status: vi.fn() } },
  store: undefined as unknown as { data: { mcp: Record<string, unknown> }; set: (...args: unknown[]) => void },
}))

vi.mock("@larkspan/ui/toast", async (original) => ({
  ...(await original<typeof import("@larkspan/ui/toast")>()),
  showToast: (options: { title?: string; description?: string }) => fake.toasts.push(options),
}))
vi.mock("../../context/sdk", () => ({ useSDK: () => ({ directory: "/work/app", client: fake.client }) }))
vi.mock("../../context/sync", () => ({ useSync: () => fake.store }))

window.scrollTo = () => {}

afterEach(() => {
  cleanup()
  fake.toasts.length = 0
  vi.clearAllMocks()
})

function mount(mcp: Record<string, McpStatus>) {
  const [data, set] = createStore({ mcp })
  fake.store = { data, set: set as (...args: unknown[]) => void }
  const Opener = () => {
    const dialog = useDialog()
    onMount(() => dialog.show(() => <DialogSelectMcp />))
    return null
  }
  render(() => (
    <LanguageProvider record={memoryRecord("en")}>
      <DialogProvider>
        <Opener />
      </DialogProvider>
    </LanguageProvider>
  ))
  const row = (name: string) => document.querySelector<HTMLElement>(`[data-slot="mcp-row"][data-name="${name}"]`)!
  return { row }
}

describe("DialogSelectMcp", () => {
  it("lists the servers by name with their status and the number enabled", async () => {
    const { row } = mount({ zeta: { status: "connected" }, alpha: { status: "failed", error: "spawn ENOENT" } })
    await waitFor(() => expect(row("alpha")).toBeTruthy())
    const names = [...document.querySelectorAll('[data-slot="mcp-name"]')].map((element) => element.textContent)
    expect(names).toEqual(["alpha", "zeta"])
    expect(document.body.textContent).toContain("1 of 2 enabled")
    expect(row("alpha").querySelector('[data-slot="mcp-error"]')?.textContent).toBe("spawn ENOENT")
  })

  it("connects a server from its row and shows the statuses read back", async () => {
    fake.client.mcp.connect.mockResolvedValue({ data: true })
    fake.client.mcp.status.mockResolvedValue({ data: { alpha: { status: "connected" } } })
    const { row } = mount({ alpha: { status: "disabled" } })
    await waitFor(() => expect(row("alpha")).toBeTruthy())
    fireEvent.click(row("alpha").closest("button")!)
    await waitFor(() => expect(row("alpha").dataset.status).toBe("connected"))
    expect(fake.client.mcp.connect).toHaveBeenCalledWith({ name: "alpha" })
  })

  it("disconnects a server from its switch", async () => {
    fake.client.mcp.disconnect.mockResolvedValue({ data: true })
    fake.client.mcp.status.mockResolvedValue({ data: { alpha: { status: "disabled" } } })
    const { row } = mount({ alpha: { status: "connected" } })
    await waitFor(() => expect(row("alpha")).toBeTruthy())
    fireEvent.click(row("alpha").querySelector<HTMLInputElement>('[data-component="switch"] input')!)
    await waitFor(() => expect(row("alpha").dataset.status).toBe("disabled"))
    expect(fake.client.mcp.disconnect).toHaveBeenCalledTimes(1)
    expect(fake.client.mcp.connect).not.toHaveBeenCalled()
  })

  it("shows the server's message when a switch fails, keeping the status", async () => {
    fake.client.mcp.disconnect.mockRejectedValue({ data: { message: "The tool server alpha failed" } })
    const { row } = mount({ alpha: { status: "connected" } })
    await waitFor(() => expect(row("alpha")).toBeTruthy())
    fireEvent.click(row("alpha").closest("button")!)
    await waitFor(() => expect(fake.toasts).toEqual([{ variant: "error", title: "Request failed", description: "The tool server alpha failed" }]))
    expect(fake.client.mcp.status).not.toHaveBeenCalled()
    expect(row("alpha").dataset.status).toBe("connected")
  })
})
