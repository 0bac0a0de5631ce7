// Line diffs of large changes, computed away from the page's thread: requests go to a few module
// workers in the order they were made (the views nearest the viewport ask first), and results are
// kept by content, so a diff scrolled away and back, or shown twice, is computed once. Without
// workers (or once they fail) the diff is computed on the page's thread, one per task.

import type { FileDiffMetadata } from "@pierre/diffs"
import { checksum } from "../text/checksum"
import { unifiedPatch } from "./line-diff"
import { timed } from "./timing"

export interface PatchRequest {
  name: string
  oldName: string
  before: string
  after: string
}

/**
 * The worker's answer: the unified patch (and the patch parsed for the renderer, so the page's
 * thread need not parse it), or why there is none.
 */
export type PatchReply = { id: number; patch: string; parsed?: FileDiffMetadata } | { id: number; error: string }

/** Called with the patch (undefined when there is none) and, when a worker parsed it, the parsed patch. */
export type PatchListener = (patch: string | undefined, parsed?: FileDiffMetadata) => void

/** What the service needs of a worker; `Worker` has it. */
export interface PatchWorker {
  postMessage(message: PatchRequest & { id: number }): void
  onmessage: ((event: { data: PatchReply }) => void) | null
  onerror: ((event: unknown) => void) | null
  terminate(): void
}

export interface PatchServiceOptions {
  /** Starts a worker; none where workers are not available. */
  spawn?: () => PatchWorker
  workers?: number
  /** Results kept. */
  cacheSize?: number
  /** Runs work on the page's thread later (a task of its own). */
  later?: (run: () => void) => void
  compute?: (request: PatchRequest) => string
}

export interface PatchService {
  /**
   * Calls `done` with the patch between the two texts (synchronously when it is known), or with
   * `undefined` when it cannot be computed. Answers a function that withdraws the request.
   */
  request(input: PatchRequest, done: PatchListener): () => void
}

interface Job {
  key: string
  input: PatchRequest
  listeners: Set<PatchListener>
  worker?: Slot
}

interface Slot {
  worker: PatchWorker
  job?: Job
}

const keyOf = (input: PatchRequest) =>
  [checksum(input.before) ?? "", input.before.length, checksum(input.after) ?? "", input.after.length, input.oldName, input.name].join(":")

const sameInput = (a: PatchRequest, b: PatchRequest) =>
  a.before === b.before && a.after === b.after && a.name === b.name && a.oldName === b.oldName

const computeUnified = (input: PatchRequest) => unifiedPatch(input.name, input.before, input.after, input.oldName)

export function createPatchService(options: PatchServiceOptions = {}): PatchService {
  const cacheSize = options.cacheSize ?? 64
  const later = options.later ?? ((run: () => void) => void setTimeout(run, 0))
  const compute = options.compute ?? computeUnified
  const cache = new Map<string, { input: PatchRequest; patch: string | undefined; parsed?: FileDiffMetadata }>()
  const jobs = new Map<string, Job>()
  const queue: Job[] = []
  const slots: Slot[] = []
  const ids = new WeakMap<Job, number>()
  let nextId = 0
  let broken = !options.spawn

  const answer = (listener: PatchListener, patch: string | undefined, parsed: FileDiffMetadata | undefined) =>
    parsed ? listener(patch, parsed) : listener(patch)

  const remember = (job: Job, patch: string | undefined, parsed: FileDiffMetadata | undefined) => {
    cache.delete(job.key)
    cache.set(job.key, { input: job.input, patch, parsed })
    while (cache.size > cacheSize) cache.delete(cache.keys().next().value as string)
  }

  const settle = (job: Job, patch: string | undefined, parsed?: FileDiffMetadata) => {
    if (jobs.get(job.key) === job) jobs.delete(job.key)
    remember(job, patch, parsed)
    for (const listener of job.listeners) answer(listener, patch, parsed)
    job.listeners.clear()
  }

  const computeHere = (job: Job) => {
    later(() => {
      if (job.listeners.size === 0) {
        if (jobs.get(job.key) === job) jobs.delete(job.key)
        return
      }
      let patch: string | undefined
      try {
        patch = compute(job.input)
      } catch (error) {
        console.error("line diff failed", error)
      }
      settle(job, patch)
    })
  }

  // The workers are gone: what they held and what waited is computed here.
  const fail = (error: unknown) => {
    if (broken) return
    broken = true
    console.error("line diff workers failed; diffing on the page's thread", error)
    for (const slot of slots.splice(0)) {
      slot.worker.terminate()
      if (slot.job) computeHere(slot.job)
    }
    for (const job of queue.splice(0)) computeHere(job)
  }

  const startSlot = (): Slot | undefined => {
    try {
      const slot: Slot = { worker: options.spawn!() }
      slot.worker.onmessage = (event) => timed("diff.patch.message", () => receive(event))
      const receive = (event: { data: PatchReply }) => {
        const job = slot.job
        if (!job || event.data.id !== ids.get(job)) return
        slot.job = undefined
        if ("patch" in event.data) settle(job, event.data.patch, event.data.parsed)
        else {
          console.error("line diff failed", event.data.error)
          settle(job, undefined)
        }
        pump()
      }
      slot.worker.onerror = (event) => fail(event)
      slots.push(slot)
      return slot
    } catch (error) {
      fail(error)
      return undefined
    }
  }

  const pump = () => {
    while (!broken && queue.length > 0) {
      let slot = slots.find((candidate) => !candidate.job)
      if (!slot && slots.length < (options.workers ?? 2)) slot = startSlot()
      if (!slot) return
      const job = queue.shift() as Job
      const id = ++nextId
      ids.set(job, id)
      slot.job = job
      job.worker = slot
      slot.worker.postMessage({ id, ...job.input })
    }
  }

  const request: PatchService["request"] = (input, done) => {
    const key = keyOf(input)
    const known = cache.get(key)
    if (known && sameInput(known.input, input)) {
      cache.delete(key)
      cache.set(key, known)
      answer(done, known.patch, known.parsed)
      return () => {}
    }
    let job = jobs.get(key)
    if (!job || !sameInput(job.input, input)) {
      job = { key, input, listeners: new Set() }
      jobs.set(key, job)
      if (broken) computeHere(job)
      else queue.push(job)
    }
    const mine = job
    const listener: PatchListener = (patch, parsed) => answer(done, patch, parsed)
    mine.listeners.add(listener)
    pump()
    return () => {
      mine.listeners.delete(listener)
      // Work nobody waits for any more is dropped unless a worker already has it (its result is
      // kept for when the view comes back).
      if (mine.listeners.size > 0 || mine.worker) return
      const at = queue.indexOf(mine)
      if (at !== -1) queue.splice(at, 1)
      if (jobs.get(mine.key) === mine) jobs.delete(mine.key)
    }
  }

  return { request }
}

let shared: PatchService | undefined

/** The page's service, with its workers started on first use. */
export function getPatchService(): PatchService {
  shared ??= createPatchService(
    typeof Worker === "undefined"
      ? {}
      : {
          spawn: () =>
            new Worker(new URL("./patch-worker.ts", import.meta.url), { type: "module", name: "line-diff" }) as unknown as PatchWorker,
        },
  )
  return shared
}
