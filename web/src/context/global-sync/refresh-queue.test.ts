import { describe, expect, it, vi } from "vitest"
import { createRefreshQueue } from "./refresh-queue"

describe("createRefreshQueue", () => {
  it("runs the full refresh first, then at most two directories at once, and waits while paused", async () => {
    const log: string[] = []
    let running = 0
    let most = 0
    const step = async (name: string) => {
      running++
      most = Math.max(most, running)
      log.push(name)
      await new Promise((resolve) => setTimeout(resolve, 5))
      running--
    }
    const queue = createRefreshQueue({ bootstrapGlobal: () => step("global"), bootstrapDirectory: (directory) => step(directory) })
    queue.setPaused(true)
    for (const directory of ["/a", "/b", "/c"]) queue.add(directory)
    queue.refreshAll()
    await new Promise((resolve) => setTimeout(resolve, 20))
    expect(log).toEqual([])

    queue.setPaused(false)
    await vi.waitFor(() => expect(log).toHaveLength(4))
    await queue.idle()
    expect(log).toEqual(["global", "/a", "/b", "/c"])
    expect(most).toBe(2)

    queue.add("/d")
    queue.remove("/d")
    queue.add("/e")
    await vi.waitFor(() => expect(log).toHaveLength(5))
    expect(log.at(-1)).toBe("/e")
    queue.dispose()
  })
})
