import { afterEach, describe, expect, it } from "vitest"
import { createScrollSpy, pickOffsetId, pickVisibleId } from "./scroll-spy"

describe("picking the active prompt", () => {
  const offsets = [
    { id: "a", top: 0 },
    { id: "b", top: 500 },
    { id: "c", top: 900 },
  ]
  it.each([
    { y: 600, id: "b" },
    { y: -10, id: "a" },
    { y: 0, id: "a" },
    { y: 900, id: "c" },
    { y: 5000, id: "c" },
  ])("by offset at y = $y: $id", ({ y, id }) => {
    expect(pickOffsetId(offsets, y)).toBe(id)
  })

  it.each([
    { name: "the highest ratio", entries: [{ id: "a", ratio: 0.5, top: 100 }, { id: "b", ratio: 0.75, top: 600 }], id: "b" },
    { name: "a tie: the top nearer the line", entries: [{ id: "a", ratio: 1, top: -50 }, { id: "b", ratio: 1, top: 130 }], id: "b" },
    { name: "a tie at equal distance: the smaller top", entries: [{ id: "b", ratio: 1, top: 150 }, { id: "a", ratio: 1, top: 50 }], id: "a" },
    {
      name: "a tie: the entry that spans the line, over one whose top is nearer",
      entries: [{ id: "a", ratio: 1, top: 0, bottom: 130 }, { id: "b", ratio: 1, top: 162, bottom: 292 }],
      id: "a",
    },
  ])("by visibility, $name", ({ entries, id }) => {
    expect(pickVisibleId(entries, 100)).toBe(id)
  })

  it("answers nothing for empty lists", () => {
    expect(pickVisibleId([], 100)).toBeUndefined()
    expect(pickOffsetId([], 100)).toBeUndefined()
  })
})

/** Observers and frames the test drives by hand. */
function fakes() {
  const intersections: FakeIntersection[] = []
  const layouts: Array<() => void> = []
  class FakeIntersection {
    observed = new Set<Element>()
    constructor(readonly callback: (entries: Partial<IntersectionObserverEntry>[]) => void) {
      intersections.push(this)
    }
    observe(element: Element) {
      this.observed.add(element)
    }
    unobserve(element: Element) {
      this.observed.delete(element)
    }
    disconnect() {
      this.observed.clear()
    }
  }
  class FakeLayout {
    constructor(callback: () => void) {
      layouts.push(callback)
    }
    observe() {}
    unobserve() {}
    disconnect() {}
  }
  const frames: Array<() => void> = []
  return {
    intersections,
    layouts,
    flush() {
      for (const frame of frames.splice(0)) frame()
    },
    options: {
      requestFrame: (callback: () => void) => frames.push(callback),
      cancelFrame: () => undefined,
      IntersectionObserver: FakeIntersection as never,
      ResizeObserver: FakeLayout as never,
      MutationObserver: FakeLayout as never,
    },
  }
}


afterEach(() => {
  document.body.innerHTML = ""
})

describe("the scroll spy", () => {
  function setup() {
    const fake = fakes()
    const reported: string[] = []
    const spy = createScrollSpy({ onActive: (id) => reported.push(id), ...fake.options })
    const container = document.createElement("div")
    container.getBoundingClientRect = () => ({ top: 0 }) as DOMRect
    Object.defineProperty(container, "scrollTop", { value: 0, writable: true })
    spy.setContainer(container)
    // Each turn's place within the content; its on-screen top follows the container's scrolling.
    const layout = { a: 0, b: 500, c: 900 }
    const turns = Object.fromEntries(
      Object.keys(layout).map((id) => {
        const element = document.createElement("div")
        element.getBoundingClientRect = () => ({ top: layout[id as keyof typeof layout] - container.scrollTop }) as DOMRect
        return [id, element]
      }),
    ) as unknown as Record<keyof typeof layout, HTMLElement>
    for (const [id, element] of Object.entries(turns)) spy.register(element, id)
    return { fake, spy, reported, container, turns, layout }
  }

  it("reports the most visible prompt once, and again only when it changes", () => {
    const { fake, reported, turns } = setup()
    const observer = fake.intersections[0]!
    expect(observer.observed.size).toBe(3)
    observer.callback([
      { target: turns.a, isIntersecting: true, intersectionRatio: 0.25, boundingClientRect: { top: -400 } as DOMRect },
      { target: turns.b, isIntersecting: true, intersectionRatio: 1, boundingClientRect: { top: 100 } as DOMRect },
    ])
    fake.flush()
    observer.callback([{ target: turns.a, isIntersecting: false, intersectionRatio: 0, boundingClientRect: { top: -600 } as DOMRect }])
    fake.flush()
    expect(reported).toEqual(["b"])
  })

  it("falls back to measured offsets when nothing intersects, measuring again only after a layout change", () => {
    const { fake, spy, reported, container, layout } = setup()
    container.scrollTop = 500
    fake.flush()
    expect(reported).toEqual(["b"])
    // c moves up: until something marks the layout changed, the cached offsets stand.
    layout.c = 550
    spy.onScroll()
    fake.flush()
    expect(reported).toEqual(["b"])
    fake.layouts[0]!()
    fake.flush()
    expect(reported).toEqual(["b", "c"])
  })

  it("forgets what it knew when cleared, and stops after destroy", () => {
    const { fake, spy, reported } = setup()
    fake.flush()
    expect(spy.getActiveId()).toBe("a")
    spy.clear()
    expect(spy.getActiveId()).toBeUndefined()
    expect(fake.intersections[0]!.observed.size).toBe(0)
    spy.destroy()
    spy.onScroll()
    fake.flush()
    expect(reported).toEqual(["a"])
  })
})
