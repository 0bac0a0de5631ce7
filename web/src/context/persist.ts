// `persisted`: a reactive record bound to a key of a settings-store file. It is filled from the
// file once, and the whole record is written back on every change.

import { checksum } from "@larkspan/ui/text"
import { type Accessor, createSignal } from "solid-js"
import { reconcile, type SetStoreFunction, type Store, unwrap } from "solid-js/store"
import { type Platform, usePlatform } from "./platform"
import { DEFAULT_STORAGE, type DurableStorage, merge, readPersisted } from "./persist-storage"

export { DEFAULT_STORAGE, merge } from "./persist-storage"

/** The file of every record made with the `global` target. */
export const GLOBAL_STORAGE = "larkspan.global.dat"

export interface PersistTarget {
  /** The store file; absent means "default.dat". */
  storage?: string
  key: string
  /** Older keys, looked up in "default.dat" in this order when `key` holds nothing. */
  legacy?: string[]
  /** Turns a parsed stored value into the record's current form. */
  migrate?: (value: unknown) => unknown
}

const PREFIX_LENGTH = 12

/** A lone surrogate (one half of a pair that a cut split) as U+FFFD, so that the name is well-formed text. */
function wellFormed(text: string): string {
  return text.replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, "\uFFFD")
}

/**
 * The store file of one directory's records: its first 12 UTF-16 code units ("workspace" for
 * none) and the checksum of the whole text ("0" for none). A pair of code units that the cut
 * splits leaves U+FFFD in place of its first half: a lone surrogate cannot travel to the shell
 * as JSON text.
 */
export function workspaceStorage(directory: string): string {
  const prefix = directory ? wellFormed(directory.slice(0, PREFIX_LENGTH)) : "workspace"
  return `larkspan.workspace.${prefix}.${checksum(directory) ?? "0"}.dat`
}

export const persistTarget = {
  global(key: string, legacy?: string[]): PersistTarget {
    return { storage: GLOBAL_STORAGE, key, legacy }
  },
  workspace(directory: string, name: string, legacy?: string[]): PersistTarget {
    return { storage: workspaceStorage(directory), key: `workspace:${name}`, legacy }
  },
  session(directory: string, sessionID: string, name: string, legacy?: string[]): PersistTarget {
    return { storage: workspaceStorage(directory), key: `session:${sessionID}:${name}`, legacy }
  },
  scoped(directory: string, sessionID: string | undefined, name: string, legacy?: string[]): PersistTarget {
    return sessionID
      ? persistTarget.session(directory, sessionID, name, legacy)
      : persistTarget.workspace(directory, name, legacy)
  },
}

function targetOf(target: PersistTarget | string): PersistTarget {
  return typeof target === "string" ? { key: target } : target
}

type StorageOf = Platform["storage"]

export type Persisted<T> = [
  record: Store<T>,
  setRecord: SetStoreFunction<T>,
  initial: Promise<string | null>,
  ready: Accessor<boolean>,
]

/** `persisted` over a given storage (the `Platform`'s, or a test's). */
export function persistedIn<T extends object>(
  storageOf: StorageOf,
  target: PersistTarget | string,
  record: [Store<T>, SetStoreFunction<T>],
): Persisted<T> {
  const { storage, key, legacy = [], migrate } = targetOf(target)
  const [state, setState] = record
  const defaults: unknown = JSON.parse(JSON.stringify(unwrap(state)))
  const current = storageOf(storage ?? DEFAULT_STORAGE) as ReturnType<StorageOf> & DurableStorage
  const [ready, setReady] = createSignal(false)
  let written = false

  const setRecord = ((...args: unknown[]) => {
    written = true
    ;(setState as (...args: unknown[]) => void)(...args)
    void current.setItem(key, JSON.stringify(unwrap(state)))
  }) as SetStoreFunction<T>

  const initial = readPersisted({
    key,
    legacy,
    migrate,
    defaults,
    current,
    legacyFile: storageOf(DEFAULT_STORAGE),
    superseded: () => written,
  })
    .catch(() => null)
    .then((text) => {
      if (text && !written) {
        let value: unknown
        try {
          value = JSON.parse(text)
        } catch {
          // Unparsable text stays in the file; the defaults hold until the next change.
        }
        // A record is an object: a stored null or other scalar in its place keeps the defaults.
        if (typeof value === "object" && value !== null) setState(reconcile(value as T))
      }
      setReady(true)
      return text
    })

  return [state, setRecord, initial, ready]
}

/**
 * Binds `record` (a fresh store holding the defaults) to its key. Answers the record, its setter,
 * the initial read and `ready`. A write made before the read has answered wins over the stored
 * value.
 */
export function persisted<T extends object>(
  target: PersistTarget | string,
  record: [Store<T>, SetStoreFunction<T>],
): Persisted<T> {
  const platform = usePlatform()
  return persistedIn((name) => platform.storage(name), target, record)
}

/** Removes the target's key from its file. */
export function removePersisted(target: PersistTarget | string, platform: Pick<Platform, "storage"> = usePlatform()) {
  const { storage, key } = targetOf(target)
  return platform.storage(storage ?? DEFAULT_STORAGE).removeItem(key)
}
