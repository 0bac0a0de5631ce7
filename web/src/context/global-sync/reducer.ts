// Applies the server's events to the stores. Every update touches one item: lists are searched by
// binary search and items are reconciled in place, so unchanged items keep their identity.

import { produce, reconcile, type SetStoreFunction, unwrap } from "solid-js/store"
import type {
  FileDiff,
  Message,
  Part,
  PermissionRequest,
  Project,
  QuestionRequest,
  ServerEvent,
  Session,
  SessionStatus,
  Todo,
  VcsInfo,
} from "../../sdk"
import { patchItem } from "./merge-list"
import { cleanupSessionCaches, trimSessions } from "./sessions"
import { SortedList } from "./sorted-list"
import type { DirectoryStore, EventTarget, GlobalStore } from "./types"

/** Projects whose worktree holds this text are the server's own test fixtures and never shown. */
export const HIDDEN_PROJECT_MARK = "ferncast-test"

export function isShownProject(project: Partial<Project> | undefined): project is Project {
  return (
    !!project &&
    typeof project.id === "string" &&
    project.id !== "" &&
    typeof project.worktree === "string" &&
    project.worktree !== "" &&
    !project.worktree.includes(HIDDEN_PROJECT_MARK)
  )
}

// The store setter, untyped: paths into maps of lists are beyond its overloads.
type AnySet = (...args: unknown[]) => void

type WithId = { id: string }

type ListMapKey = "message" | "part" | "permission" | "question"

function upsert<T extends WithId>(set: AnySet, store: DirectoryStore, field: ListMapKey, key: string, item: T): void {
  const list = (unwrap(store)[field] as unknown as Record<string, T[] | undefined>)[key]
  if (!list) {
    set(field, key, [item])
    return
  }
  const { found, index } = SortedList.search(list, item.id)
  if (found) patchItem(set, [field, key, index], list[index]!, item)
  else
    set(
      field,
      key,
      produce((draft: T[]) => {
        draft.splice(index, 0, item)
      }),
    )
}

/** Removes the item; `dropEmpty` also drops the list once it is empty. */
function removeFrom(set: AnySet, store: DirectoryStore, field: ListMapKey, key: string, id: string, dropEmpty = false) {
  const list = (unwrap(store)[field] as Record<string, WithId[] | undefined>)[key]
  if (!list) return
  const { found, index } = SortedList.search(list, id)
  if (!found) return
  if (dropEmpty && list.length === 1) {
    set(field, key, undefined)
    return
  }
  set(
    field,
    key,
    produce((draft: WithId[]) => {
      draft.splice(index, 1)
    }),
  )
}

export interface DirectoryEffects {
  /** Queues the directory for a fresh bootstrap. */
  refresh(): void
  /** Stores the branch in the workspace's "vcs" record. */
  saveVcs(vcs: VcsInfo): void
  /** Reloads the language-server list. */
  reloadLsp(): void
  /** An event changed this session's entry, or this message or its parts. */
  touch(kind: EventTarget, id: string): void
  now(): number
}

function isSession(value: unknown): value is Session {
  return typeof value === "object" && value !== null && typeof (value as Session).id === "string"
}

function hasId(value: unknown): value is WithId {
  return typeof value === "object" && value !== null && typeof (value as WithId).id === "string"
}

function text(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined
}

function removeSession(set: SetStoreFunction<DirectoryStore>, session: Session) {
  set(
    produce((draft) => {
      const { found, index } = SortedList.search(draft.session, session.id)
      if (found) draft.session.splice(index, 1)
      cleanupSessionCaches(draft, session.id)
      if (!session.parentID) draft.sessionTotal = Math.max(0, draft.sessionTotal - 1)
    }),
  )
}

function putSession(
  store: DirectoryStore,
  set: SetStoreFunction<DirectoryStore>,
  session: Session,
  count: boolean,
  now: number,
) {
  const list = unwrap(store).session
  const { found, index } = SortedList.search(list, session.id)
  if (found) {
    ;(set as AnySet)("session", index, reconcile(session))
    return
  }
  const trimmed = trimSessions([...list, session], { limit: store.limit, permission: unwrap(store).permission, now })
  set(
    produce((draft) => {
      // The kept items are the store's own objects, so they keep their identity.
      draft.session = trimmed
      if (count && !session.parentID) draft.sessionTotal += 1
    }),
  )
}

/**
 * Applies one event to a directory store. Unknown types and malformed properties change nothing.
 * Answers whether the event type is one this store handles.
 */
export function applyDirectoryEvent(
  store: DirectoryStore,
  set: SetStoreFunction<DirectoryStore>,
  event: ServerEvent,
  effects: DirectoryEffects,
): boolean {
  const props = (event.properties ?? {}) as Record<string, unknown>
  const anySet = set as AnySet
  switch (event.type) {
    case "server.instance.disposed":
      effects.refresh()
      return true
    case "session.created":
    case "session.updated": {
      const info = props.info
      if (!isSession(info)) return true
      effects.touch("session", info.id)
      if (event.type === "session.updated" && info.time?.archived) removeSession(set, info)
      else putSession(store, set, info, event.type === "session.created", effects.now())
      return true
    }
    case "session.deleted": {
      const info = props.info
      if (!isSession(info)) return true
      effects.touch("session", info.id)
      removeSession(set, info)
      return true
    }
    case "session.diff": {
      const sessionID = text(props.sessionID)
      if (!sessionID || !Array.isArray(props.diff)) return true
      anySet("session_diff", sessionID, reconcile(props.diff as FileDiff[], { key: "file" }))
      return true
    }
    case "todo.updated": {
      const sessionID = text(props.sessionID)
      if (!sessionID || !Array.isArray(props.todos)) return true
      anySet("todo", sessionID, reconcile(props.todos as Todo[], { key: "id" }))
      return true
    }
    case "session.status": {
      const sessionID = text(props.sessionID)
      if (!sessionID || typeof props.status !== "object" || props.status === null) return true
      effects.touch("session_status", sessionID)
      anySet("session_status", sessionID, reconcile(props.status as SessionStatus))
      return true
    }
    case "message.updated": {
      const info = props.info as Message | undefined
      if (!hasId(info) || !text(info.sessionID)) return true
      effects.touch("message", info.id)
      upsert(anySet, store, "message", info.sessionID, info)
      return true
    }
    case "message.removed": {
      const sessionID = text(props.sessionID)
      const messageID = text(props.messageID)
      if (!sessionID || !messageID) return true
      effects.touch("message", messageID)
      removeFrom(anySet, store, "message", sessionID, messageID)
      if (unwrap(store).part[messageID]) anySet("part", messageID, undefined)
      return true
    }
    case "message.part.updated": {
      const part = props.part as Part | undefined
      if (!hasId(part) || !text(part.messageID)) return true
      effects.touch("message", part.messageID)
      upsert(anySet, store, "part", part.messageID, part)
      return true
    }
    case "message.part.removed": {
      const messageID = text(props.messageID)
      const partID = text(props.partID)
      if (!messageID || !partID) return true
      effects.touch("message", messageID)
      removeFrom(anySet, store, "part", messageID, partID, true)
      return true
    }
    case "vcs.branch.updated": {
      const vcs: VcsInfo = { branch: typeof props.branch === "string" ? props.branch : undefined }
      anySet("vcs", vcs)
      effects.saveVcs(vcs)
      return true
    }
    case "permission.asked":
    case "question.asked": {
      const request = props as unknown as PermissionRequest | QuestionRequest
      if (!hasId(request) || !text(request.sessionID)) return true
      upsert(anySet, store, event.type === "permission.asked" ? "permission" : "question", request.sessionID, request)
      return true
    }
    case "permission.replied":
    case "question.replied":
    case "question.rejected": {
      const sessionID = text(props.sessionID)
      const requestID = text(props.requestID)
      if (!sessionID || !requestID) return true
      removeFrom(anySet, store, event.type === "permission.replied" ? "permission" : "question", sessionID, requestID)
      return true
    }
    case "lsp.updated":
      effects.reloadLsp()
      return true
    default:
      return false
  }
}

export interface GlobalEffects {
  /** Asks for a full refresh: the global bootstrap, then the queued directories. */
  refreshAll(): void
}

/** Applies one event of the hub name "global" to the global store. */
export function applyGlobalEvent(set: SetStoreFunction<GlobalStore>, store: GlobalStore, event: ServerEvent, effects: GlobalEffects) {
  switch (event.type) {
    case "global.disposed":
      effects.refreshAll()
      return
    case "project.updated": {
      const project = event.properties as unknown as Project
      if (!isShownProject(project)) return
      const { found, index } = SortedList.search(unwrap(store).project, project.id)
      if (found) (set as AnySet)("project", index, (current: Project) => ({ ...current, ...project }))
      else
        set(
          "project",
          produce((draft) => {
            draft.splice(index, 0, project)
          }),
        )
      return
    }
  }
}
