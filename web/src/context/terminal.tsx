// The `Terminal` context of a session route: the terminal tabs of the route's workspace, their
// PTYs on the server, and the tabs' saved screens. Tabs whose PTY exits are removed.

import { createSimpleContext } from "@larkspan/ui/context/create-simple-context"
import { useParams } from "@solidjs/router"
import { onCleanup } from "solid-js"
import { usePlatform } from "./platform"
import { useSDK } from "./sdk"
import { createTerminalWorkspaces, type PtyClient } from "./terminal/workspaces"

export type { TerminalRecord, WorkspaceTerminals } from "./terminal/record"
export type { RecordUpdate } from "./terminal/workspaces"

function init() {
  const params = useParams()
  const platform = usePlatform()
  const sdk = useSDK()
  const terminals = createTerminalWorkspaces({
    storage: (name) => platform.storage(name),
    pty: () => sdk.client.pty as unknown as PtyClient,
    segment: () => params.dir ?? "",
    sessionID: () => params.id,
  })
  const off = sdk.event.on("pty.exited", (event) => {
    const id = event.properties?.id
    if (typeof id === "string") terminals.exited(id)
  })
  onCleanup(() => {
    off()
    terminals.dispose()
  })
  const { exited: _exited, cached: _cached, dispose: _dispose, ...value } = terminals
  return value
}

export type TerminalValue = ReturnType<typeof init>

const context = createSimpleContext<TerminalValue>({ name: "Terminal", init, gate: false })

export const TerminalProvider = context.provider
export const useTerminal = context.use
