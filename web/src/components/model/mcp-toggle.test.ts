import { createRoot } from "solid-js"
import { describe, expect, it, vi } from "vitest"
import type { McpStatus } from "../../sdk"
import { createMcpToggle, type McpToggleDeps } from "./mcp-toggle"

function deferred() {
  let resolve!: () => void
  let reject!: (error: unknown) => void
  const promise = new Promise<void>((yes, no) => {
    resolve = yes
    reject = no
  })
  return { promise, resolve, reject }
}

function setup(initial: Record<string, McpStatus>) {
  const statuses = { ...initial }
  const deps = {
    status: (name: string) => statuses[name],
    connect: vi.fn<McpToggleDeps["connect"]>(async () => true),
    disconnect: vi.fn<McpToggleDeps["disconnect"]>(async () => true),
    readAll: vi.fn(async () => ({ ...statuses, a: { status: "disabled" } as McpStatus })),
    replace: vi.fn(),
    onError: vi.fn(),
  }
  const toggle = createRoot(() => createMcpToggle(deps))
  return { deps, toggle }
}

describe("switching a tool server", () => {
  it("disconnects a connected entry, reads the statuses back and clears the mark", async () => {
    const { deps, toggle } = setup({ a: { status: "connected" } })
    const done = toggle.toggle("a")
    expect(toggle.switching()).toBe("a")
    await done
    expect(deps.disconnect).toHaveBeenCalledWith("a")
    expect(deps.replace).toHaveBeenCalledWith({ a: { status: "disabled" } })
    expect(toggle.switching()).toBeUndefined()
  })

  it.each<McpStatus>([{ status: "disabled" }, { status: "failed", error: "x" }, { status: "needs_auth" }])(
    "connects an entry that is $status",
    async (status) => {
      const { deps, toggle } = setup({ a: status })
      await toggle.toggle("a")
      expect(deps.connect).toHaveBeenCalledWith("a")
    },
  )

  it("ignores a switch while another entry is being switched", async () => {
    const { deps, toggle } = setup({ a: { status: "disabled" }, b: { status: "disabled" } })
    const slow = deferred()
    deps.connect.mockImplementationOnce(() => slow.promise)
    const first = toggle.toggle("a")
    await toggle.toggle("b")
    expect(deps.connect).toHaveBeenCalledTimes(1)
    slow.resolve()
    await first
    await toggle.toggle("b")
    expect(deps.connect).toHaveBeenLastCalledWith("b")
  })

  it("reports a failed switch and does not read the statuses again", async () => {
    const { deps, toggle } = setup({ a: { status: "disabled" } })
    const failure = { data: { message: "spawn failed" } }
    deps.connect.mockRejectedValueOnce(failure)
    await toggle.toggle("a")
    expect(deps.onError).toHaveBeenCalledWith(failure)
    expect(deps.readAll).not.toHaveBeenCalled()
    expect(toggle.switching()).toBeUndefined()
  })
})
