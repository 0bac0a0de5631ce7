import { createRoot } from "solid-js"
import { describe, expect, it } from "vitest"
import { useGlobalSync } from "./global-sync"

describe("useGlobalSync", () => {
  it("fails outside its provider with a message naming it", () => {
    createRoot((dispose) => {
      expect(() => useGlobalSync()).toThrow("useGlobalSync must be used within GlobalSyncProvider")
      dispose()
    })
  })
})
