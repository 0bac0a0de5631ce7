// Automation hooks of the interface, for tools that drive the real application (the end-to-end
// tests, the benchmarks): `window.__LARKSPAN_EVENTS__` shows every event of the active server as
// it is applied, and `window.__LARKSPAN_SYNC__` reads the stores that the events are applied to.
// Both are published by the router's root, so they belong to the active server.

import { createEffect, createSignal, onCleanup } from "solid-js"
import { unwrap } from "solid-js/store"
import { useGlobalSDK } from "./context/global-sdk"
import { useGlobalSync } from "./context/global-sync"
import type { DirectoryStore, GlobalStore } from "./context/global-sync/types"
import type { AppliedEventTap } from "./event-stream-watch"

export interface SyncTap {
  /** Keeps this directory's store in use (created and bootstrapped) until another is watched. */
  watch(directory: string): void
  /** A copy of the global store. */
  global(): GlobalStore
  /** A copy of a directory's store (made, without a bootstrap, when it did not exist). */
  directory(directory: string): DirectoryStore
}

declare global {
  interface Window {
    __LARKSPAN_SYNC__?: SyncTap
  }
}

type HookName = "__LARKSPAN_EVENTS__" | "__LARKSPAN_SYNC__"

function publish<K extends HookName>(name: K, value: NonNullable<Window[K]>) {
  const hooks = window as Pick<Window, HookName>
  hooks[name] = value
  onCleanup(() => {
    if (hooks[name] === value) delete hooks[name]
  })
}

const copy = <T>(value: T): T => JSON.parse(JSON.stringify(unwrap(value))) as T

export function publishAutomationHooks() {
  const global = useGlobalSDK()
  publish("__LARKSPAN_EVENTS__", {
    listen: (handler) => global.event.listen((event) => handler(event.name, event.details)),
  } satisfies AppliedEventTap)

  const globalSync = useGlobalSync()
  const [watched, setWatched] = createSignal<string>()
  createEffect(() => {
    const directory = watched()
    if (directory) globalSync.child(directory)
  })
  publish("__LARKSPAN_SYNC__", {
    watch: (directory) => setWatched(directory),
    global: () => copy(globalSync.data),
    directory: (directory) => copy(globalSync.child(directory, { bootstrap: false })[0]),
  })
}
