// The `GlobalSync` context: the front end's copy of the active server's state (projects,
// providers, configuration, paths) and one store per project directory in use, filled by
// bootstrapping over HTTP and kept current by the server's events. Made anew for each active
// server, below `GlobalSDK`; its children render once the global bootstrap has ended.

import { createSimpleContext } from "@larkspan/ui/context/create-simple-context"
import { showToast } from "@larkspan/ui/toast"
import { createFerncastClient } from "../sdk"
import { createGlobalSyncState, type GlobalSyncValue } from "./global-sync/core"
import { useGlobalSDK } from "./global-sdk"
import { useLanguage } from "./language"
import { usePlatform } from "./platform"

export type { ChildOptions, DirectoryHandle, GlobalSyncValue } from "./global-sync/core"
export type { BootstrapStatus, DirectoryStore, GlobalStore, ProjectMeta } from "./global-sync/types"
export { normalizeProviderList } from "./global-sync/providers"
export { SortedList } from "./global-sync/sorted-list"
export { isTransientError, retry } from "./global-sync/retry"
export { type WorktreeState, worktreeReadiness } from "./global-sync/worktree-readiness"

export function createGlobalSync(): GlobalSyncValue {
  const platform = usePlatform()
  const globalSDK = useGlobalSDK()
  const language = useLanguage()
  const fetch = (input: string, init?: RequestInit) => platform.fetch(input, init)
  return createGlobalSyncState({
    client: globalSDK.client,
    makeClient: (directory) => createFerncastClient({ baseUrl: globalSDK.url, directory, fetch, throwOnError: true }),
    url: globalSDK.url,
    t: (key, params) => language.t(key, params),
    toast: (options) => void showToast(options),
    now: () => Date.now(),
    events: globalSDK.event,
    reconnected: globalSDK.reconnected,
    storage: (name) => platform.storage(name),
  })
}

const context = createSimpleContext<GlobalSyncValue>({ name: "GlobalSync", init: createGlobalSync })

export const GlobalSyncProvider = context.provider

export function useGlobalSync(): GlobalSyncValue {
  try {
    return context.use()
  } catch {
    throw new Error("useGlobalSync must be used within GlobalSyncProvider")
  }
}
