// SEAM: a stand-in for the sidebar and session list that the routes bring later. It lists the
// projects of `GlobalSync` and the sessions of one directory with their status, and offers
// `window.__LARKSPAN_SYNC__` so that tools can pick that directory and read its store.

import { createMemo, createSignal, For, onCleanup, Show } from "solid-js"
import { unwrap } from "solid-js/store"
import { useGlobalSync } from "./context/global-sync"
import type { DirectoryStore, GlobalStore } from "./context/global-sync/types"

export interface SyncTap {
  /** Shows this directory's sessions (creating and bootstrapping its store). */
  watch(directory: string): void
  /** A copy of the global store. */
  global(): GlobalStore
  /** A copy of a directory's store, when it exists. */
  directory(directory: string): DirectoryStore | undefined
}

declare global {
  interface Window {
    __LARKSPAN_SYNC__?: SyncTap
  }
}

const copy = <T,>(value: T): T => JSON.parse(JSON.stringify(unwrap(value))) as T

export function SyncPlaceholder() {
  const globalSync = useGlobalSync()
  const [watched, setWatched] = createSignal<string>()
  const directory = createMemo(() => watched() ?? globalSync.data.project[0]?.worktree)
  const handle = createMemo(() => {
    const current = directory()
    return current ? globalSync.child(current)[0] : undefined
  })

  const tap: SyncTap = {
    watch: (value) => setWatched(value),
    global: () => copy(globalSync.data),
    directory(value) {
      if (value === directory()) return handle() ? copy(handle()!) : undefined
      const [store] = globalSync.child(value, { bootstrap: false })
      return copy(store)
    },
  }
  window.__LARKSPAN_SYNC__ = tap
  onCleanup(() => {
    if (window.__LARKSPAN_SYNC__ === tap) delete window.__LARKSPAN_SYNC__
  })

  return (
    <section data-component="sync-placeholder" class="mt-4 flex gap-8">
      <ul data-slot="sync-projects">
        <For each={globalSync.data.project}>
          {(project) => (
            <li data-slot="sync-project" data-id={project.id} data-active={project.worktree === directory() ? "" : undefined}>
              <code>{project.worktree}</code>
            </li>
          )}
        </For>
      </ul>
      <Show when={handle()}>
        {(store) => (
          <ul data-slot="sync-sessions" data-directory={directory()} data-status={store().status}>
            <For each={store().session}>
              {(session) => (
                <li
                  data-slot="sync-session"
                  data-id={session.id}
                  data-session-status={store().session_status[session.id]?.type ?? "idle"}
                >
                  <span>{session.title}</span> <code>{store().session_status[session.id]?.type ?? "idle"}</code>
                </li>
              )}
            </For>
          </ul>
        )}
      </Show>
    </section>
  )
}
