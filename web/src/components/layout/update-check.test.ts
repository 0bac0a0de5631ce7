import { describe, expect, it, vi } from "vitest"
import { createUpdateScheduler, installAndRestart, UPDATE_CHECK_INTERVAL_MS } from "./update-check"

function setup(results: Array<{ updateAvailable: boolean; version?: string; error?: string }>) {
  const timers: Array<() => void> = []
  const cleared: unknown[] = []
  const announce = vi.fn()
  const check = vi.fn(async () => results.shift() ?? { updateAvailable: false })
  const scheduler = createUpdateScheduler({
    check,
    announce,
    setInterval: (callback, ms) => {
      expect(ms).toBe(UPDATE_CHECK_INTERVAL_MS)
      timers.push(callback)
      return timers.length
    },
    clearInterval: (handle) => cleared.push(handle),
  })
  return { scheduler, timers, cleared, announce, check }
}

describe("update check", () => {
  it("checks at once when switched on, then every ten minutes; switched off it stops", async () => {
    const { scheduler, timers, cleared, check } = setup([])
    scheduler.set(true)
    scheduler.set(true)
    expect(check).toHaveBeenCalledTimes(1)
    expect(timers).toHaveLength(1)
    timers[0]!()
    expect(check).toHaveBeenCalledTimes(2)
    scheduler.set(false)
    expect(cleared).toEqual([1])
  })

  it("never checks while the setting is off", () => {
    const { scheduler, check } = setup([])
    scheduler.set(false)
    expect(check).not.toHaveBeenCalled()
  })

  it("announces the first update only, and nothing for failures", async () => {
    const { scheduler, timers, announce } = setup([
      { updateAvailable: false, error: "offline" },
      { updateAvailable: true, version: "2.0.0" },
      { updateAvailable: true, version: "2.0.1" },
    ])
    scheduler.set(true)
    await vi.waitFor(() => expect(announce).not.toHaveBeenCalled())
    timers[0]!()
    await vi.waitFor(() => expect(announce).toHaveBeenCalledWith("2.0.0"))
    timers[0]!()
    await new Promise((resolve) => setTimeout(resolve, 0))
    expect(announce).toHaveBeenCalledTimes(1)
  })

  it.each([
    ["restarts after an install", async () => true, 1, 0],
    ["reports a failure instead of restarting when nothing was installed", async () => false, 0, 1],
    ["reports a failed install", async () => Promise.reject(new Error("bad signature")), 0, 1],
  ])("install and restart %s", async (_name, update, restarts, failures) => {
    const restart = vi.fn(async () => undefined)
    const fail = vi.fn()
    await installAndRestart({ update, restart }, fail)
    expect(restart).toHaveBeenCalledTimes(restarts)
    expect(fail).toHaveBeenCalledTimes(failures)
  })
})
