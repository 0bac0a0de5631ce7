// The `Local` context of one project directory: which agent the prompt addresses and which
// model each agent uses, with the fallbacks that pick a usable model when none was chosen.
// Held in memory only: every opening of the directory starts afresh.

import { createSimpleContext } from "@larkspan/ui/context/create-simple-context"
import { base64Encode } from "@larkspan/ui/text"
import { batch, createMemo } from "solid-js"
import { createStore } from "solid-js/store"
import type { Agent } from "../sdk"
import {
  defaultModel,
  firstValid,
  moveAgent,
  nextVariant,
  type ProviderLists,
  selectableAgents,
  wrapIndex,
} from "./local/logic"
import { type ListedModel, type ModelKey, useModels } from "./models"
import { offeredProviders, sameKey } from "./models/logic"
import { useSDK } from "./sdk"
import { useSync } from "./sync"

interface LocalState {
  /** The chosen agent's name; none falls back to the first listed agent. */
  agent: string | undefined
  /** Agent name → the model chosen for it. */
  model: Record<string, ModelKey>
}

export interface ModelSetOptions {
  /** Also push the model onto the recent list. */
  recent?: boolean
}

export function createLocal() {
  const sdk = useSDK()
  const sync = useSync()
  const models = useModels()

  const agents = createMemo(() => selectableAgents(sync.data.agent ?? []))
  const [state, setState] = createStore<LocalState>({ agent: agents()[0]?.name, model: {} })

  const providers = createMemo((): ProviderLists => {
    const offered = offeredProviders(sync.data.provider)
    return { all: offered.all, connected: offered.connected, default: offered.default }
  })
  const fallback = createMemo(() =>
    defaultModel({ configured: sync.data.config?.model, recent: models.recent.list(), providers: providers() }),
  )

  const agent = {
    list: agents,
    current: (): Agent | undefined => agents().find((item) => item.name === state.agent) ?? agents()[0],
    set(name?: string) {
      const list = agents()
      if (list.length === 0) return setState("agent", undefined)
      setState("agent", list.find((item) => item.name === name)?.name ?? list[0]!.name)
    },
    move(step: number) {
      const list = agents()
      if (list.length === 0) return setState("agent", undefined)
      const next = moveAgent(list, state.agent, step)!
      batch(() => {
        setState("agent", next.name)
        if (next.model) model.set({ providerID: next.model.providerID, modelID: next.model.modelID })
      })
    },
  }

  const currentKey = createMemo((): ModelKey | undefined => {
    const current = agent.current()
    if (!current) return undefined
    return firstValid([state.model[current.name], current.model, fallback()], providers())
  })

  const current = (): ListedModel | undefined => {
    const key = currentKey()
    return key ? models.find(key) : undefined
  }

  const recent = createMemo((): ListedModel[] =>
    models.recent.list().flatMap((key) => {
      const found = models.find(key)
      return found ? [found] : []
    }),
  )

  const model = {
    ready: models.ready,
    current,
    recent,
    list: models.list,
    visible: models.visible,
    setVisibility: models.setVisibility,
    set(key?: ModelKey, options?: ModelSetOptions) {
      batch(() => {
        const chosen = agent.current()
        const value = key ?? fallback()
        if (chosen && value) setState("model", chosen.name, { providerID: value.providerID, modelID: value.modelID })
        if (key) {
          models.setVisibility(key, true)
          if (options?.recent) models.recent.push(key)
        }
      })
    },
    cycle(step: number) {
      const now = current()
      if (!now) return
      const list = recent()
      const index = list.findIndex((item) => sameKey({ providerID: item.provider.id, modelID: item.id }, { providerID: now.provider.id, modelID: now.id }))
      if (index < 0) return
      const next = list[wrapIndex(index, step, list.length)]!
      model.set({ providerID: next.provider.id, modelID: next.id })
    },
    variant: {
      list: (): string[] => Object.keys(current()?.variants ?? {}),
      current: (): string | undefined => {
        const key = currentKey()
        return key ? models.variant.get(key) : undefined
      },
      set(name?: string) {
        const key = currentKey()
        if (key) models.variant.set(key, name)
      },
      cycle() {
        const next = nextVariant(model.variant.list(), model.variant.current())
        if (next !== null) model.variant.set(next)
      },
    },
  }

  return {
    slug: () => base64Encode(sdk.directory),
    agent,
    model,
  }
}

export type LocalValue = ReturnType<typeof createLocal>

const context = createSimpleContext<LocalValue>({ name: "Local", init: () => createLocal(), gate: false })

export const LocalProvider = context.provider
export const useLocal = context.use
