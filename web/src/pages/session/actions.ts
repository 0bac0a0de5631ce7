// The session actions of the page: renaming, archiving and deleting sessions, and answering the
// agent's permission requests. The store changes only after the server answered with success.

import { createEffect, on } from "solid-js"
import { produce, type SetStoreFunction } from "solid-js/store"
import type { DirectoryStore } from "../../context/global-sync/types"
import type { PermissionRequest, PermissionResponse, Session } from "../../sdk"
import { errorText, landingAfterRemoval, withDescendants } from "./session-list"
import type { PageStores } from "./stores"

/** The server operations the actions send; the directory's client fits. */
export interface SessionActionsClient {
  session: {
    update(args: { sessionID: string; title?: string; time?: { archived?: number } }): Promise<{ data: unknown }>
    delete(args: { sessionID: string }): Promise<{ data: unknown }>
  }
  permission: {
    respond(args: { sessionID: string; permissionID: string; response: PermissionResponse }): Promise<unknown>
  }
}

export interface SessionActionsDeps {
  client: () => SessionActionsClient
  data: () => Pick<DirectoryStore, "session">
  set: () => SetStoreFunction<DirectoryStore>
  stores: PageStores
  /** The open session. */
  sessionID: () => string | undefined
  permissionRequest: () => PermissionRequest | undefined
  /** Opens a session of the directory, or its new-session page without an id. */
  navigateTo: (sessionID: string | undefined) => void
  t: (key: "common.requestFailed" | "session.delete.failed.title") => string
  toast: (options: { variant: "error"; title: string; description: string }) => void
  /** Focuses and selects the title input once it is drawn. */
  focusTitle?: () => void
  now?: () => number
}

export function createSessionActions(deps: SessionActionsDeps) {
  const { page, setPage, title, setTitle } = deps.stores
  const now = deps.now ?? Date.now
  const find = (id: string) => deps.data().session.find((session) => session.id === id)
  const failed = (titleKey: "common.requestFailed" | "session.delete.failed.title", error: unknown) =>
    deps.toast({ variant: "error", title: deps.t(titleKey), description: errorText(error, deps.t("common.requestFailed")) })

  function removeFromList(ids: Set<string>) {
    deps.set()(
      produce((draft) => {
        draft.session = draft.session.filter((session) => !ids.has(session.id))
      }),
    )
  }

  /** Leaves the removed session when it is still the open one. */
  function leave(session: Session, landing: string | undefined) {
    if (deps.sessionID() !== session.id) return
    deps.navigateTo(landing)
  }

  // --- title editing ---

  function openTitleEditor() {
    const id = deps.sessionID()
    if (!id) return
    setTitle({ editing: true, draft: find(id)?.title ?? "" })
    requestAnimationFrame(() => deps.focusTitle?.())
  }

  function closeTitleEditor() {
    if (title.saving) return
    setTitle({ editing: false, saving: false })
  }

  async function saveTitleEditor() {
    const id = deps.sessionID()
    if (!id || title.saving) return
    const next = title.draft.trim()
    const current = find(id)?.title ?? ""
    if (!next || next === current) {
      closeTitleEditor()
      return
    }
    setTitle("saving", true)
    try {
      await deps.client().session.update({ sessionID: id, title: next })
    } catch (error) {
      setTitle("saving", false)
      failed("common.requestFailed", error)
      return
    }
    deps.set()(
      produce((draft) => {
        const session = draft.session.find((entry) => entry.id === id)
        if (session) session.title = next
      }),
    )
    setTitle("saving", false)
    closeTitleEditor()
  }

  // --- archive and delete ---

  async function archiveSession(id: string) {
    const session = find(id)
    if (!session) return
    const list = deps.data().session
    const landing = landingAfterRemoval(list, session)
    try {
      await deps.client().session.update({ sessionID: id, time: { archived: now() } })
    } catch (error) {
      failed("common.requestFailed", error)
      return
    }
    removeFromList(new Set([id]))
    leave(session, landing)
  }

  /** Answers whether the session was deleted. */
  async function deleteSession(id: string): Promise<boolean> {
    const session = find(id)
    if (!session) return false
    const list = deps.data().session
    const landing = landingAfterRemoval(list, session)
    let answer: unknown
    try {
      answer = (await deps.client().session.delete({ sessionID: id })).data
    } catch (error) {
      failed("session.delete.failed.title", error)
      return false
    }
    // A refusal that arrives as a success answer is a failure all the same.
    if (answer === false) {
      failed("session.delete.failed.title", undefined)
      return false
    }
    removeFromList(withDescendants(deps.data().session, id))
    leave(session, landing)
    return true
  }

  // --- permission answers ---

  async function decide(response: PermissionResponse) {
    const request = deps.permissionRequest()
    if (!request || page.responding) return
    setPage("responding", true)
    try {
      await deps.client().permission.respond({ sessionID: request.sessionID, permissionID: request.id, response })
    } catch (error) {
      deps.toast({ variant: "error", title: deps.t("common.requestFailed"), description: errorText(error, String(error)) })
    } finally {
      setPage("responding", false)
    }
  }

  // A new request can be answered even while the answer to the previous one is still in flight.
  createEffect(on(() => deps.permissionRequest()?.id, () => setPage("responding", false), { defer: true }))

  return {
    openTitleEditor,
    closeTitleEditor,
    saveTitleEditor,
    archiveSession,
    deleteSession,
    decide,
  }
}

export type SessionActions = ReturnType<typeof createSessionActions>
