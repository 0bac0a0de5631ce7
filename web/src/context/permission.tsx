// The `Permission` context: answers the agent's edit requests automatically in the sessions where
// the person switched auto-accept on (kept in "permission" of the global store), and tells the
// session page whether auto-accept means anything for the project's configuration.

import { createSimpleContext } from "@larkspan/ui/context/create-simple-context"
import { useLocation } from "@solidjs/router"
import { onCleanup } from "solid-js"
import { createStore, produce } from "solid-js/store"
import type { PermissionRequest } from "../sdk"
import { useGlobalSDK } from "./global-sdk"
import { useGlobalSync } from "./global-sync"
import { routeTarget } from "./notification/logic"
import {
  acceptKey,
  createRespondedCache,
  hasAutoAcceptPermissionConfig,
  isAutoAccepting,
  type PermissionStore,
  shouldAutoAccept,
} from "./permission/logic"
import { persisted, persistTarget } from "./persist"

export { acceptKey, hasAutoAcceptPermissionConfig, shouldAutoAccept } from "./permission/logic"

export const PERMISSION_RECORD = persistTarget.global("permission", ["permission.v3"])

type Request = Pick<PermissionRequest, "id" | "sessionID" | "permission">

export function createPermission(options: { now?: () => number } = {}) {
  const global = useGlobalSDK()
  const sync = useGlobalSync()
  const location = useLocation()
  const [store, setStore, , ready] = persisted(PERMISSION_RECORD, createStore<PermissionStore>({ autoAcceptEdits: {} }))
  const responded = createRespondedCache(options.now)

  const acceptMap = () => (typeof store.autoAcceptEdits === "object" && store.autoAcceptEdits ? store.autoAcceptEdits : undefined)

  function respond(input: { sessionID: string; permissionID: string; response: "once"; directory: string }) {
    return global.client.permission.respond(input).catch(() => {
      responded.release(input.permissionID)
    })
  }

  function respondOnce(request: Request, directory: string) {
    if (!responded.claim(request.id)) return
    void respond({ sessionID: request.sessionID, permissionID: request.id, response: "once", directory })
  }

  const accepting = (sessionID: string, directory?: string) => isAutoAccepting(acceptMap(), sessionID, directory)

  const off = global.event.listen(({ name: directory, details: event }) => {
    if (event.type !== "permission.asked") return
    const request = event.properties as unknown as Request
    if (!request || typeof request.id !== "string" || typeof request.sessionID !== "string") return
    if (accepting(request.sessionID, directory) && shouldAutoAccept(request)) respondOnce(request, directory)
  })
  onCleanup(off)

  function write(change: (map: Record<string, boolean>) => void) {
    setStore(
      produce((draft) => {
        if (typeof draft.autoAcceptEdits !== "object" || draft.autoAcceptEdits === null) draft.autoAcceptEdits = {}
        change(draft.autoAcceptEdits)
      }),
    )
  }

  async function enable(sessionID: string, directory: string) {
    write((map) => {
      map[acceptKey(sessionID, directory)] = true
      delete map[sessionID]
    })
    let pending: Request[]
    try {
      pending = (await global.client.permission.list({ directory })).data ?? []
    } catch {
      return
    }
    for (const request of pending) {
      if (request?.id && request.sessionID === sessionID && shouldAutoAccept(request)) respondOnce(request, directory)
    }
  }

  function disable(sessionID: string, directory?: string) {
    write((map) => {
      if (directory) delete map[acceptKey(sessionID, directory)]
      delete map[sessionID]
    })
  }

  return {
    ready,
    autoResponds: (request: Request, directory?: string) =>
      accepting(request.sessionID, directory) && shouldAutoAccept(request),
    isAutoAccepting: accepting,
    toggleAutoAccept(sessionID: string, directory: string) {
      if (accepting(sessionID, directory)) disable(sessionID, directory)
      else void enable(sessionID, directory)
    },
    permissionsEnabled() {
      const directory = routeTarget(location.pathname).directory
      if (!directory) return false
      const [child] = sync.child(directory, { bootstrap: false })
      return hasAutoAcceptPermissionConfig(child.config?.permission)
    },
  }
}

export type PermissionValue = ReturnType<typeof createPermission>

const context = createSimpleContext<PermissionValue>({ name: "Permission", init: () => createPermission() })

export const PermissionProvider = context.provider
export const usePermission = context.use
