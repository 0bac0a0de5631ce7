import { cleanup, render } from "@solidjs/testing-library"
import { afterEach, describe, expect, it } from "vitest"
import { DiffChanges, diffBars, sumChanges } from "."

afterEach(cleanup)

describe("diffBars", () => {
  it.each([
    // additions, deletions, added, deleted, neutral
    [0, 0, 0, 0, 5],
    [3, 1, 1, 1, 3],
    [4, 0, 1, 0, 4],
    [0, 2, 0, 1, 4],
    [50, 5, 4, 1, 0],
    [10, 10, 2, 2, 1],
    [5, 0, 1, 0, 4],
    [8, 0, 2, 0, 3],
    [100, 0, 5, 0, 0],
    [0, 100, 0, 5, 0],
    [12, 3, 3, 1, 1],
    [100, 100, 2, 2, 1],
    [100, 30, 3, 1, 1],
    [1, 100, 1, 4, 0],
  ])("%i additions and %i deletions give %i added, %i deleted, %i neutral", (a, d, added, deleted, neutral) => {
    const bars = diffBars(a, d)
    expect(bars).toEqual({ added, deleted, neutral })
    expect(bars.added + bars.deleted + bars.neutral).toBe(5)
  })
})

describe("sumChanges", () => {
  it("sums a list and counts absent values as 0", () => {
    expect(sumChanges([{ additions: 2 }, { deletions: 3 }, { additions: 1, deletions: 1 }])).toEqual({
      additions: 3,
      deletions: 4,
    })
    expect(sumChanges(undefined)).toEqual({ additions: 0, deletions: 0 })
  })
})

describe("DiffChanges", () => {
  it("shows +A and -D in the default variant", () => {
    const { container } = render(() => <DiffChanges changes={[{ additions: 7, deletions: 2 }, { additions: 1 }]} />)
    const root = container.querySelector('[data-component="diff-changes"]')!
    expect(root.getAttribute("data-variant")).toBe("default")
    expect(root.querySelector('[data-slot="diff-changes-additions"]')!.textContent).toBe("+8")
    expect(root.querySelector('[data-slot="diff-changes-deletions"]')!.textContent).toBe("-2")
  })

  it("renders nothing in the default variant without changes", () => {
    const { container } = render(() => <DiffChanges changes={{ additions: 0, deletions: 0 }} />)
    expect(container.innerHTML).toBe("")
  })

  it("always renders five bars in the bars variant, added first", () => {
    const { container } = render(() => <DiffChanges variant="bars" changes={{ additions: 50, deletions: 5 }} />)
    const rects = Array.from(container.querySelectorAll("rect"))
    expect(rects.map((rect) => rect.getAttribute("fill"))).toEqual([
      "var(--icon-diff-add-base)",
      "var(--icon-diff-add-base)",
      "var(--icon-diff-add-base)",
      "var(--icon-diff-add-base)",
      "var(--icon-diff-delete-base)",
    ])
    expect(rects.map((rect) => rect.getAttribute("x"))).toEqual(["0", "4", "8", "12", "16"])
    expect(container.querySelector("svg")!.getAttribute("viewBox")).toBe("0 0 18 12")

    const empty = render(() => <DiffChanges variant="bars" changes={undefined} />)
    expect(empty.container.querySelectorAll('rect[fill="var(--icon-weak-base)"]')).toHaveLength(5)
  })
})
