import { describe, expect, it } from "vitest"
import { createVirtualizerRegistry, type SharedVirtualizer } from "./shared-virtualizer"

class FakeVirtualizer implements SharedVirtualizer {
  root: unknown
  stopped = false
  setup(root: unknown) {
    this.root = root
  }
  cleanUp() {
    this.stopped = true
  }
}

const scroller = (name: string) => ({ name }) as unknown as HTMLElement

describe("createVirtualizerRegistry", () => {
  it("shares one virtualizer per scroller and stops it when its last holder lets go", () => {
    const made: FakeVirtualizer[] = []
    const registry = createVirtualizerRegistry(() => {
      const virtualizer = new FakeVirtualizer()
      made.push(virtualizer)
      return virtualizer
    })
    const review = scroller("review")
    const first = registry.lease(review)
    const second = registry.lease(review)
    const elsewhere = registry.lease(scroller("file"))
    expect(first.virtualizer).toBe(second.virtualizer)
    expect(elsewhere.virtualizer).not.toBe(first.virtualizer)
    expect(made.map((virtualizer) => (virtualizer.root as { name: string }).name)).toEqual(["review", "file"])

    first.release()
    first.release()
    expect(second.virtualizer.stopped).toBe(false)
    second.release()
    expect(second.virtualizer.stopped).toBe(true)
    expect(elsewhere.virtualizer.stopped).toBe(false)

    // A later view of the same scroller gets a fresh one, not the stopped one.
    const again = registry.lease(review)
    expect(again.virtualizer).not.toBe(first.virtualizer)
    expect(again.virtualizer.stopped).toBe(false)
  })
})
