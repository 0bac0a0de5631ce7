import type { FileDiffMetadata } from "@pierre/diffs"
import { describe, expect, it, vi } from "vitest"
import { createPatchService, type PatchReply, type PatchRequest, type PatchWorker } from "./patch-service"

class FakeWorker implements PatchWorker {
  posted: (PatchRequest & { id: number })[] = []
  onmessage: ((event: { data: PatchReply }) => void) | null = null
  onerror: ((event: unknown) => void) | null = null
  terminated = false
  postMessage(message: PatchRequest & { id: number }) {
    this.posted.push(message)
  }
  terminate() {
    this.terminated = true
  }
  /** Answers the oldest unanswered request as the real worker would (with a parse when given). */
  answer(error?: string, parsed?: FileDiffMetadata) {
    const request = this.posted.shift()
    if (!request) throw new Error("nothing posted")
    const data: PatchReply =
      error === undefined ? { id: request.id, patch: `patch of ${request.after}`, ...(parsed ? { parsed } : {}) } : { id: request.id, error }
    this.onmessage?.({ data })
  }
}

const input = (after: string, before = "old\n"): PatchRequest => ({ name: "a.ts", oldName: "a.ts", before, after })

function setup(options: { workers?: number; cacheSize?: number; spawn?: boolean } = {}) {
  const workers: FakeWorker[] = []
  const tasks: (() => void)[] = []
  const compute = vi.fn((request: PatchRequest) => `computed ${request.after}`)
  const service = createPatchService({
    spawn:
      options.spawn === false
        ? undefined
        : () => {
            const worker = new FakeWorker()
            workers.push(worker)
            return worker
          },
    workers: options.workers ?? 2,
    cacheSize: options.cacheSize,
    later: (run) => tasks.push(run),
    compute,
  })
  const runTasks = () => {
    for (const task of tasks.splice(0)) task()
  }
  return { service, workers, compute, runTasks }
}

describe("the line-diff service", () => {
  it("sends requests to its workers in order, two at a time, and answers each once", () => {
    const { service, workers } = setup()
    const answers: string[] = []
    for (const name of ["one", "two", "three"]) service.request(input(name), (patch) => answers.push(patch ?? "none"))
    expect(workers).toHaveLength(2)
    expect(workers.map((worker) => worker.posted.map((request) => request.after))).toEqual([["one"], ["two"]])
    workers[1]!.answer()
    // The free worker takes the waiting request.
    expect(workers[1]!.posted.map((request) => request.after)).toEqual(["three"])
    workers[0]!.answer()
    workers[1]!.answer()
    expect(answers).toEqual(["patch of two", "patch of one", "patch of three"])
  })

  it("computes a change once: shared while pending, then answered at once from what it keeps", () => {
    const { service, workers } = setup()
    const first = vi.fn()
    const second = vi.fn()
    service.request(input("same"), first)
    service.request(input("same"), second)
    expect(workers[0]!.posted).toHaveLength(1)
    workers[0]!.answer()
    expect(first).toHaveBeenCalledWith("patch of same")
    expect(second).toHaveBeenCalledWith("patch of same")
    const third = vi.fn()
    service.request(input("same"), third)
    expect(third).toHaveBeenCalledWith("patch of same")
    expect(workers.flatMap((worker) => worker.posted)).toHaveLength(0)
    // The same new text against another old text is another change.
    service.request(input("same", "other\n"), vi.fn())
    expect(workers.flatMap((worker) => worker.posted)).toHaveLength(1)
  })

  it("hands on the worker's parse of the patch, also from what it keeps", () => {
    const { service, workers } = setup()
    const parsed = { name: "a.ts", hunks: [] } as unknown as FileDiffMetadata
    const first = vi.fn()
    service.request(input("parsed"), first)
    workers[0]!.answer(undefined, parsed)
    expect(first).toHaveBeenCalledWith("patch of parsed", parsed)
    const again = vi.fn()
    service.request(input("parsed"), again)
    expect(again).toHaveBeenCalledWith("patch of parsed", parsed)
  })

  it("drops a withdrawn request still waiting, and keeps the result of one a worker already has", () => {
    const { service, workers } = setup({ workers: 1 })
    const running = vi.fn()
    const waiting = vi.fn()
    const withdrawRunning = service.request(input("running"), running)
    const withdrawWaiting = service.request(input("waiting"), waiting)
    withdrawRunning()
    withdrawWaiting()
    workers[0]!.answer()
    expect(workers[0]!.posted).toHaveLength(0)
    expect(running).not.toHaveBeenCalled()
    expect(waiting).not.toHaveBeenCalled()
    const again = vi.fn()
    service.request(input("running"), again)
    expect(again).toHaveBeenCalledWith("patch of running")
  })

  it("forgets the least recently used change beyond its size", () => {
    const { service, workers } = setup({ workers: 1, cacheSize: 2 })
    for (const name of ["a", "b"]) {
      service.request(input(name), vi.fn())
      workers[0]!.answer()
    }
    service.request(input("a"), vi.fn())
    service.request(input("c"), vi.fn())
    workers[0]!.answer()
    const posts = () => workers[0]!.posted.length
    service.request(input("a"), vi.fn())
    expect(posts()).toBe(0)
    service.request(input("b"), vi.fn())
    expect(posts()).toBe(1)
  })

  it("answers nothing for a change the worker could not diff, so the view diffs it itself", () => {
    const { service, workers } = setup()
    const done = vi.fn()
    const error = vi.spyOn(console, "error").mockImplementation(() => {})
    service.request(input("bad"), done)
    workers[0]!.answer("too deep")
    expect(done).toHaveBeenCalledWith(undefined)
    error.mockRestore()
  })

  it("diffs on the page's thread, one per task, without workers or once they fail", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {})
    const alone = setup({ spawn: false })
    const done = vi.fn()
    alone.service.request(input("here"), done)
    expect(done).not.toHaveBeenCalled()
    alone.runTasks()
    expect(done).toHaveBeenCalledWith("computed here")

    const failing = setup({ workers: 1 })
    const held = vi.fn()
    const waiting = vi.fn()
    failing.service.request(input("held"), held)
    failing.service.request(input("waiting"), waiting)
    failing.workers[0]!.onerror?.(new Event("error"))
    expect(failing.workers[0]!.terminated).toBe(true)
    failing.runTasks()
    expect(held).toHaveBeenCalledWith("computed held")
    expect(waiting).toHaveBeenCalledWith("computed waiting")
    const later = vi.fn()
    failing.service.request(input("later"), later)
    failing.runTasks()
    expect(later).toHaveBeenCalledWith("computed later")
    expect(failing.workers).toHaveLength(1)
    error.mockRestore()
  })
})
