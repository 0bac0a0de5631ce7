// Providers and models as the interface offers them: `useProviders` restricts the server's
// provider lists to the account provider, and the `Models` context keeps the user's visibility
// choices, the recent models and the chosen variant per model ("model" in the global store).

import { createSimpleContext } from "@larkspan/ui/context/create-simple-context"
import { useLocation } from "@solidjs/router"
import { DateTime } from "luxon"
import { createMemo } from "solid-js"
import { createStore, produce, reconcile } from "solid-js/store"
import { decodeDirectory } from "../pages/directory"
import type { ProviderList } from "../sdk"
import { useGlobalSync } from "./global-sync"
import {
  defaultModelRecord,
  isVisible,
  keyText,
  latestSet,
  listModels,
  type ListedModel,
  type ModelKey,
  type ModelRecord,
  type OfferedProviders,
  offeredProviders,
  pushRecent,
  variantKey,
  withVisibility,
} from "./models/logic"
import { persisted, persistTarget } from "./persist"

export type { ListedModel, ModelKey, OfferedProviders } from "./models/logic"
export { POPULAR_PROVIDERS } from "./models/logic"

/** The directory of the current route, when the route has one. */
function routeDirectory(pathname: string): string | undefined {
  const segment = pathname.split("/")[1]
  return segment ? decodeDirectory(segment) : undefined
}

/**
 * The offered providers: from the current route's directory store when the route has a
 * directory, else from the global store. Every member is reactive.
 */
export function useProviders() {
  const sync = useGlobalSync()
  const location = useLocation()
  const list = createMemo((): ProviderList => {
    const directory = routeDirectory(location.pathname)
    if (!directory) return sync.data.provider
    const [store] = sync.child(directory, { bootstrap: false })
    return store.provider
  })
  const offered = createMemo((): OfferedProviders => offeredProviders(list()))
  return {
    all: () => offered().all,
    default: () => offered().default,
    popular: () => offered().popular,
    connected: () => offered().connected,
    paid: () => offered().paid,
  }
}

export type ProvidersValue = ReturnType<typeof useProviders>

export const MODEL_RECORD = persistTarget.global("model", ["model.v1"])

function sanitizeRecord(value: Partial<ModelRecord> | undefined): ModelRecord {
  const keyLike = (item: unknown): item is ModelKey =>
    typeof item === "object" &&
    item !== null &&
    typeof (item as ModelKey).providerID === "string" &&
    typeof (item as ModelKey).modelID === "string"
  return {
    user: Array.isArray(value?.user) ? value.user.filter(keyLike) : [],
    recent: Array.isArray(value?.recent) ? value.recent.filter(keyLike) : [],
    variant: typeof value?.variant === "object" && value.variant !== null ? value.variant : {},
  }
}

export function createModels(options: { now?: () => DateTime } = {}) {
  const providers = useProviders()
  const now = options.now ?? (() => DateTime.now())
  const [stored, setStore, , ready] = persisted(MODEL_RECORD, createStore<ModelRecord>(defaultModelRecord()))
  // A record read from an older or damaged file may lack members: read through the defaults.
  const record = () => sanitizeRecord(stored)

  const list = createMemo((): ListedModel[] => listModels(providers.connected()))
  const index = createMemo(() => new Map(list().map((model) => [keyText({ providerID: model.provider.id, modelID: model.id }), model])))
  const latest = createMemo(() => latestSet(providers.connected(), now()))
  const find = (key: ModelKey): ListedModel | undefined => index().get(keyText(key))

  return {
    ready,
    list,
    find,
    visible: (key: ModelKey) => isVisible(key, record().user, latest(), find),
    setVisibility: (key: ModelKey, shown: boolean) => setStore("user", reconcile(withVisibility(record().user, key, shown))),
    recent: {
      list: () => record().recent,
      push: (key: ModelKey) => setStore("recent", reconcile(pushRecent(record().recent, key))),
    },
    variant: {
      get: (key: ModelKey): string | undefined => record().variant[variantKey(key)],
      set: (key: ModelKey, variant: string | undefined) =>
        setStore(
          produce((draft) => {
            if (typeof draft.variant !== "object" || draft.variant === null) draft.variant = {}
            if (variant === undefined) delete draft.variant[variantKey(key)]
            else draft.variant[variantKey(key)] = variant
          }),
        ),
    },
  }
}

export type ModelsValue = ReturnType<typeof createModels>

const context = createSimpleContext<ModelsValue>({ name: "Models", init: () => createModels() })

export const ModelsProvider = context.provider
export const useModels = context.use
