// The line comments of one session: the persisted "comments" record (each file's comments in the
// order they were added) and one list of them all by creation time, with the comment to focus
// (scroll to and open) and the one whose prompt-context item is highlighted.

import type { SelectedLineRange } from "@larkspan/ui/code/types"
import { batch, createEffect, createSignal, on, untrack } from "solid-js"
import { createStore, produce, type SetStoreFunction, type Store } from "solid-js/store"
import { createScopedCache, sessionCacheKey } from "../file/scoped-cache"
import { own } from "../file/tree-store"
import type { Persist } from "../file/view"
import { persistTarget, type PersistTarget } from "../persist"

export const MAX_COMMENT_SESSIONS = 20

export interface LineComment {
  id: string
  time: number
  file: string
  selection: SelectedLineRange
  comment: string
}

export interface CommentInput {
  file: string
  selection: SelectedLineRange
  comment: string
}

export interface CommentTarget {
  file: string
  id: string
}

export interface CommentsRecord {
  comments: Record<string, LineComment[]>
}

export function commentsTarget(dir: string, sessionID: string | undefined): PersistTarget {
  const legacy = sessionID ? `${dir}/comments/${sessionID}.v1` : `${dir}/comments.v1`
  return persistTarget.scoped(dir, sessionID, "comments", [legacy])
}

/** Where a comment made at `time` goes: after every comment of the same or an earlier time. */
export function insertionIndex(all: readonly LineComment[], time: number): number {
  let low = 0
  let high = all.length
  while (low < high) {
    const middle = (low + high) >> 1
    if (all[middle]!.time <= time) low = middle + 1
    else high = middle
  }
  return low
}

export function sortedComments(record: CommentsRecord): LineComment[] {
  const lists = record.comments && typeof record.comments === "object" ? Object.values(record.comments) : []
  return lists
    .filter(Array.isArray)
    .flat()
    .filter((item): item is LineComment => !!item && typeof item.time === "number")
    .sort((a, b) => a.time - b.time)
}

export interface CommentSessionOptions {
  now?: () => number
  uuid?: () => string
}

/** The session's state over a record store (persisted or not). */
export function createCommentSessionState(
  record: Store<CommentsRecord>,
  setRecord: SetStoreFunction<CommentsRecord>,
  options: CommentSessionOptions = {},
) {
  const now = options.now ?? Date.now
  const uuid = options.uuid ?? (() => crypto.randomUUID())
  const [all, setAll] = createSignal<LineComment[]>(sortedComments(record))
  const [focus, setFocus] = createSignal<CommentTarget | null>(null)
  const [active, setActive] = createSignal<CommentTarget | null>(null)
  const lists = () => (record.comments && typeof record.comments === "object" ? record.comments : {})

  return {
    /** Rebuilds `all` from the record (once it has been read). */
    rebuild: () => setAll(sortedComments(record)),
    list: (file: string): LineComment[] => {
      const list = own(lists(), file)
      return Array.isArray(list) ? list : []
    },
    all,
    add(input: CommentInput): LineComment {
      const comment: LineComment = { id: uuid(), time: now(), file: input.file, selection: input.selection, comment: input.comment }
      if (comment.file === "__proto__") return comment
      batch(() => {
        setRecord(
          produce((draft) => {
            if (!draft.comments || typeof draft.comments !== "object") draft.comments = {}
            const list = Object.hasOwn(draft.comments, comment.file) ? draft.comments[comment.file] : undefined
            if (Array.isArray(list)) list.push(comment)
            else draft.comments[comment.file] = [comment]
          }),
        )
        setAll((current) => {
          const next = [...current]
          next.splice(insertionIndex(next, comment.time), 0, comment)
          return next
        })
        setFocus({ file: comment.file, id: comment.id })
      })
      return comment
    },
    remove(file: string, id: string) {
      batch(() => {
        setRecord(
          produce((draft) => {
            const list = draft.comments && Object.hasOwn(draft.comments, file) ? draft.comments[file] : undefined
            if (Array.isArray(list)) draft.comments[file] = list.filter((item) => item.id !== id)
          }),
        )
        setAll((current) => current.filter((item) => !(item.id === id && item.file === file)))
        const focused = untrack(focus)
        if (focused?.file === file && focused.id === id) setFocus(null)
      })
    },
    clear() {
      batch(() => {
        setRecord(
          produce((draft) => {
            if (!draft.comments || typeof draft.comments !== "object") draft.comments = {}
            for (const key of Object.keys(draft.comments)) draft.comments[key] = []
          }),
        )
        setAll([])
        setFocus(null)
        setActive(null)
      })
    },
    focus,
    setFocus: (target: CommentTarget | null) => setFocus(target),
    clearFocus: () => setFocus(null),
    active,
    setActive: (target: CommentTarget | null) => setActive(target),
    clearActive: () => setActive(null),
  }
}

export function createCommentSession(
  dir: string,
  sessionID: string | undefined,
  persist: Persist,
  options?: CommentSessionOptions,
) {
  const [record, setRecord, , ready] = persist(commentsTarget(dir, sessionID), createStore<CommentsRecord>({ comments: {} }))
  const state = createCommentSessionState(record, setRecord, options)
  createEffect(on(ready, (isReady) => isReady && state.rebuild()))
  return { ready, ...state }
}

export type CommentSession = ReturnType<typeof createCommentSession>

export function createCommentSessionCache(persist: Persist, options?: CommentSessionOptions, limit = MAX_COMMENT_SESSIONS) {
  const cache = createScopedCache<CommentSession>(limit)
  return {
    load: (dir: string, sessionID: string | undefined) =>
      cache.get(sessionCacheKey(dir, sessionID), () => createCommentSession(dir, sessionID, persist, options)),
    dispose: () => cache.dispose(),
  }
}
