// Switching one tool server on or off: one switch at a time, the new statuses read back from
// the server, and a failure told to the person with the server's message.

import { type Accessor, createSignal } from "solid-js"
import type { McpStatus } from "../../sdk"

export interface McpToggleDeps {
  status(name: string): McpStatus | undefined
  connect(name: string): Promise<unknown>
  disconnect(name: string): Promise<unknown>
  /** Reads every status of the directory again. */
  readAll(): Promise<Record<string, McpStatus> | undefined>
  replace(statuses: Record<string, McpStatus>): void
  /** A connect or disconnect failed; the entry keeps its status. */
  onError(error: unknown): void
}

export interface McpToggle {
  /** The entry being switched, if any. */
  switching: Accessor<string | undefined>
  toggle(name: string): Promise<void>
}

export function createMcpToggle(deps: McpToggleDeps): McpToggle {
  const [switching, setSwitching] = createSignal<string>()

  async function toggle(name: string) {
    if (switching() !== undefined) return
    setSwitching(name)
    try {
      try {
        if (deps.status(name)?.status === "connected") await deps.disconnect(name)
        else await deps.connect(name)
      } catch (error) {
        deps.onError(error)
        return
      }
      try {
        const statuses = await deps.readAll()
        if (statuses) deps.replace(statuses)
      } catch (error) {
        console.error("Failed to read the tool servers' status", error)
      }
    } finally {
      setSwitching(undefined)
    }
  }

  return { switching, toggle }
}
