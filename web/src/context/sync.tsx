// The `Sync` context of one project route: the route directory's store from `GlobalSync`, with
// message paging, on-demand loads and optimistic user messages. Below the route's `SDK` context.

import { createSimpleContext } from "@larkspan/ui/context/create-simple-context"
import { createSyncState, type SyncValue } from "./global-sync/directory-sync"
import { useGlobalSync } from "./global-sync"
import { useSDK } from "./sdk"

export type {
  OptimisticAdd,
  OptimisticRemove,
  OptimisticUserMessage,
  SyncValue,
} from "./global-sync/directory-sync"
export { limitFor, loadMessages } from "./global-sync/messages"

export function createSync(): SyncValue {
  const sdk = useSDK()
  const global = useGlobalSync()
  return createSyncState({ directory: () => sdk.directory, client: () => sdk.client, global })
}

// The route's children render at once; each screen shows the store's `status` as it wishes.
const context = createSimpleContext<SyncValue>({ name: "Sync", init: createSync, gate: false })

export const SyncProvider = context.provider
export const useSync = context.use
