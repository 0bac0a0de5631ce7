// The selected lines of each file, per session, kept in the persisted "file-view" record.

import type { SelectedLineRange } from "@larkspan/ui/code/types"
import { createEffect, untrack } from "solid-js"
import { createStore, produce } from "solid-js/store"
import { type Persisted, persistTarget, type PersistTarget } from "../persist"
import { createScopedCache, sessionCacheKey } from "./scoped-cache"
import { own } from "./tree-store"

export const MAX_VIEW_SESSIONS = 20
export const MAX_VIEW_FILES = 500

export interface FileViewRecord {
  file: Record<string, { selectedLines: SelectedLineRange | null }>
}

/** A range read from its start: an upward drag keeps its sides with the lines they belong to. */
export function normalizeSelectedLines(range: SelectedLineRange): SelectedLineRange {
  if (range.start <= range.end) return { ...range }
  const next: SelectedLineRange = { start: range.end, end: range.start }
  const side = range.endSide ?? range.side
  if (side !== undefined) next.side = side
  if (range.endSide !== undefined && range.side !== undefined && range.side !== range.endSide) next.endSide = range.side
  return next
}

export function fileViewTarget(dir: string, sessionID: string | undefined): PersistTarget {
  const legacy = sessionID ? `${dir}/file/${sessionID}.v1` : `${dir}/file.v1`
  return persistTarget.scoped(dir, sessionID, "file-view", [legacy])
}

const sameRange = (a: SelectedLineRange | null | undefined, b: SelectedLineRange | null) =>
  (a ?? null) === b ||
  (!!a && !!b && a.start === b.start && a.end === b.end && a.side === b.side && a.endSide === b.endSide)

/** Binds a record to its persisted key (`persisted` in the application; a fake in tests). */
export type Persist = <T extends object>(target: PersistTarget, record: ReturnType<typeof createStore<T>>) => Persisted<T>

export function createViewSession(dir: string, sessionID: string | undefined, persist: Persist) {
  const [record, setRecord, , ready] = persist(fileViewTarget(dir, sessionID), createStore<FileViewRecord>({ file: {} }))
  const files = () => (record.file && typeof record.file === "object" ? record.file : {})

  const prune = (keep?: string) => {
    const keys = Object.keys(untrack(files))
    if (keys.length <= MAX_VIEW_FILES) return
    const drop = keys.filter((key) => key !== keep).slice(0, keys.length - MAX_VIEW_FILES)
    setRecord(
      produce((draft) => {
        for (const key of drop) delete draft.file[key]
      }),
    )
  }

  let prunedOnReady = false
  createEffect(() => {
    if (!ready() || prunedOnReady) return
    prunedOnReady = true
    prune()
  })

  return {
    ready,
    selectedLines(path: string): SelectedLineRange | undefined {
      const entry = own(files(), path)
      return entry?.selectedLines ?? undefined
    },
    setSelectedLines(path: string, range: SelectedLineRange | null) {
      if (path === "__proto__") return
      const next = range ? normalizeSelectedLines(range) : null
      const current = untrack(files)
      if (Object.hasOwn(current, path) && sameRange(current[path]?.selectedLines, next)) return
      if (!Object.hasOwn(current, path) && next === null) return
      setRecord(
        produce((draft) => {
          if (!draft.file || typeof draft.file !== "object") draft.file = {}
          draft.file[path] = { selectedLines: next }
        }),
      )
      prune(path)
    },
  }
}

export type ViewSession = ReturnType<typeof createViewSession>

export function createFileViewCache(persist: Persist, limit = MAX_VIEW_SESSIONS) {
  const cache = createScopedCache<ViewSession>(limit)
  return {
    load: (dir: string, sessionID: string | undefined) =>
      cache.get(sessionCacheKey(dir, sessionID), () => createViewSession(dir, sessionID, persist)),
    dispose: () => cache.dispose(),
  }
}
