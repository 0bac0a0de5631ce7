// Buffered storage over settings-store files. Writes collect in a pending map for 250 ms and are
// applied by one flush, which then saves the file; reads see pending and in-flight writes first.

import type { PlatformStorage } from "../context/platform"
import { type NativeStore, plugin } from "./native"

export const FLUSH_DELAY_MS = 250
export const DEFAULT_STORE = "default.dat"

/** The part of a settings store the buffer uses. */
export type StoreLike = Pick<NativeStore, "get" | "set" | "delete" | "clear" | "keys" | "length"> & {
  save?: () => Promise<unknown>
}

const memoryStores = new WeakSet<StoreLike>()

/** A store kept in memory, used for a file that cannot be opened. */
export function createMemoryStore(): StoreLike {
  const values = new Map<string, unknown>()
  const store: StoreLike = {
    get: async (key) => values.get(key),
    set: async (key, value) => void values.set(key, value),
    delete: async (key) => values.delete(key),
    clear: async () => values.clear(),
    keys: async () => [...values.keys()],
    length: async () => values.size,
  }
  memoryStores.add(store)
  return store
}

function asText(value: unknown): string | null {
  if (value === undefined || value === null) return null
  return typeof value === "string" ? value : JSON.stringify(value)
}

/** A write buffer with the final flush used while the page goes away. */
export interface BufferedStorage extends PlatformStorage {
  /**
   * Sends every pending write to the store at once, in this same turn of the event loop when the
   * store is already open, then saves it: nothing waits for an answer, so the messages leave
   * before the page can be torn down.
   */
  flushNow(): Promise<void>
}

/** One write buffer over a store; `open` is called once per flush or read and should be cached. */
export function createStorage(openStore: () => Promise<StoreLike>): BufferedStorage {
  // Writes not yet taken by a flush, then the batch a flush is applying: both answer reads.
  const pending = new Map<string, string | null>()
  const inFlight = new Map<string, string | null>()
  let timer: ReturnType<typeof setTimeout> | undefined
  let running: Promise<void> | undefined

  function schedule() {
    if (timer !== undefined) return
    timer = setTimeout(() => {
      timer = undefined
      void flush()
    }, FLUSH_DELAY_MS)
  }

  async function apply(store: StoreLike) {
    // Until nothing is left: writes that arrive while a batch or the save is under way join this
    // same flush, so a caller handed the running flush's promise sees its writes applied.
    while (pending.size > 0) {
      while (pending.size > 0) {
        const batch = [...pending]
        pending.clear()
        for (const [key, value] of batch) inFlight.set(key, value)
        // Every write of the batch leaves now, in order, so a later write (the final flush when
        // the page goes away) always reaches the store after it.
        await Promise.all(
          batch.map(([key, value]) =>
            (value === null ? store.delete(key) : store.set(key, value))
              // A failed write is dropped; the key keeps its stored value.
              .catch(() => undefined)
              .then(() => {
                if (inFlight.get(key) === value) inFlight.delete(key)
              }),
          ),
        )
      }
      if (store.save) await store.save().catch(() => undefined)
    }
  }

  function flush(): Promise<void> {
    if (running) return running
    if (timer !== undefined) {
      clearTimeout(timer)
      timer = undefined
    }
    running = (async () => {
      try {
        await apply(await open())
      } catch {
        // The store could not be reached; the batch is dropped like a failed write.
        inFlight.clear()
      }
    })().finally(() => {
      running = undefined
      // Writes that came in while the file was being saved get a flush of their own.
      if (pending.size > 0) schedule()
    })
    return running
  }

  // The store once it has opened, so that the final flush can write without waiting for it.
  let opened: StoreLike | undefined
  const open = async () => {
    opened = await openStore()
    return opened
  }

  function flushNow(): Promise<void> {
    if (!opened || pending.size === 0) return flush()
    const store = opened
    if (timer !== undefined) {
      clearTimeout(timer)
      timer = undefined
    }
    const batch = [...pending]
    pending.clear()
    const sent = batch.map(([key, value]) => {
      inFlight.set(key, value)
      const call = value === null ? store.delete(key) : store.set(key, value)
      return call.catch(() => undefined).then(() => {
        if (inFlight.get(key) === value) inFlight.delete(key)
      })
    })
    const saved = store.save ? store.save().catch(() => undefined) : undefined
    return Promise.all([...sent, saved]).then(() => undefined)
  }

  async function readStore<T>(read: (store: StoreLike) => Promise<T>, fallback: T): Promise<T> {
    try {
      return await read(await open())
    } catch {
      return fallback
    }
  }

  function write(key: string, value: string | null) {
    pending.set(key, value)
    schedule()
  }

  return {
    async getItem(key) {
      if (pending.has(key)) return pending.get(key) ?? null
      if (inFlight.has(key)) return inFlight.get(key) ?? null
      return readStore(async (store) => asText(await store.get(key)), null)
    },
    async setItem(key, value) {
      write(key, value)
    },
    async removeItem(key) {
      write(key, null)
    },
    async clear() {
      pending.clear()
      if (timer !== undefined) {
        clearTimeout(timer)
        timer = undefined
      }
      // A batch already being written must not bring cleared keys back.
      await running
      inFlight.clear()
      await readStore((store) => store.clear(), undefined)
    },
    key: (index) => readStore(async (store) => (await store.keys())[index] ?? null, null),
    getLength: () => readStore((store) => store.length(), 0),
    get length() {
      return readStore((store) => store.length(), 0)
    },
    flush,
    flushNow,
    isPersistent: () => openStore().then((store) => !memoryStores.has(store)),
  }
}

const stores = new Map<string, Promise<StoreLike>>()
const buffers = new Map<string, BufferedStorage>()

/** The settings-store file of that name, opened once; an in-memory store when it cannot be opened. */
export function openStore(name: string): Promise<StoreLike> {
  let store = stores.get(name)
  if (!store) {
    store = (async () => plugin("store").load(name))().catch(() => createMemoryStore())
    stores.set(name, store)
  }
  return store
}

/** The write buffer of a store file, made on first use and reused. */
export function storageFor(name: string = DEFAULT_STORE): BufferedStorage {
  let buffer = buffers.get(name)
  if (!buffer) {
    buffer = createStorage(() => openStore(name))
    buffers.set(name, buffer)
  }
  return buffer
}

/** Flushes every buffer now (and saves the files); failures are ignored. */
export async function flushAll(): Promise<void> {
  await Promise.all([...buffers.values()].map((buffer) => buffer.flush().catch(() => undefined)))
}

/** The final flush of every buffer: sends all pending writes without waiting (see `flushNow`). */
export function flushAllNow(): Promise<void> {
  return Promise.all([...buffers.values()].map((buffer) => buffer.flushNow().catch(() => undefined))).then(() => undefined)
}

/** Flushes on "pagehide" and when the page becomes hidden; returns the remover. */
export function flushOnHide(target: Window = window): () => void {
  const onHide = () => void flushAllNow()
  const onVisibility = () => {
    if (target.document.visibilityState === "hidden") void flushAllNow()
  }
  target.addEventListener("pagehide", onHide)
  target.document.addEventListener("visibilitychange", onVisibility)
  return () => {
    target.removeEventListener("pagehide", onHide)
    target.document.removeEventListener("visibilitychange", onVisibility)
  }
}

/** Forgets every opened store and buffer (tests). */
export function resetStorage(): void {
  stores.clear()
  buffers.clear()
}
