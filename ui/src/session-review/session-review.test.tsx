import { cleanup, fireEvent, render, screen } from "@solidjs/testing-library"
import { onMount } from "solid-js"
import { afterEach, describe, expect, it, vi } from "vitest"
import { DiffComponent } from "../code/context"
import { SessionReview, type SessionReviewProps } from "./session-review"
import type { ReviewDiff } from "./helpers"

afterEach(cleanup)

// The segmented control measures its indicator; jsdom has no ResizeObserver.
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
} as unknown as typeof ResizeObserver

const FakeDiff = (props: { before: { name: string } }) => <div data-testid={`diff:${props.before.name}`} />
const settle = () => new Promise((resolve) => setTimeout(resolve, 20))

function renderReview(props: SessionReviewProps) {
  return render(() => (
    <DiffComponent.provider component={FakeDiff}>
      <SessionReview {...props} />
    </DiffComponent.provider>
  ))
}

const text = (file: string, change: Partial<ReviewDiff> = {}): ReviewDiff => ({
  file,
  before: "a\n",
  after: "b\n",
  additions: 1,
  deletions: 1,
  ...change,
})
const items = (container: HTMLElement) =>
  Array.from(container.querySelectorAll<HTMLElement>('[data-slot="session-review-accordion-item"]'))

describe("SessionReview", () => {
  it.each([
    [10, 10],
    [11, 0],
  ])("opens with %i files showing %i diffs", (count, expanded) => {
    const diffs = Array.from({ length: count }, (_, index) => text(`src/f${index}.ts`))
    const { container } = renderReview({ diffs })
    expect(items(container)).toHaveLength(count)
    expect(container.querySelectorAll('[data-testid^="diff:"]')).toHaveLength(expanded)
    expect(screen.getByRole("button", { name: expanded ? "Collapse all" : "Expand all" })).toBeTruthy()
  })

  it("expands and collapses all, and reports the list", () => {
    const onOpenChange = vi.fn()
    const diffs = Array.from({ length: 11 }, (_, index) => text(`f${index}.ts`))
    const { container } = renderReview({ diffs, onOpenChange })
    fireEvent.click(screen.getByRole("button", { name: "Expand all" }))
    expect(onOpenChange).toHaveBeenLastCalledWith(diffs.map((diff) => diff.file))
    expect(container.querySelectorAll('[data-testid^="diff:"]')).toHaveLength(11)
    fireEvent.click(screen.getByRole("button", { name: "Collapse all" }))
    expect(onOpenChange).toHaveBeenLastCalledWith([])
  })

  it("toggles a file from its header, which says what it controls, and moves between headers by key", () => {
    const onOpenChange = vi.fn()
    const diffs = Array.from({ length: 11 }, (_, index) => text(`f${index}.ts`))
    const { container } = renderReview({ diffs, onOpenChange })
    const triggers = Array.from(container.querySelectorAll<HTMLButtonElement>('[data-slot="session-review-accordion-trigger"]'))
    // Collapsed files have no body at all.
    expect(container.querySelector('[data-slot="session-review-accordion-content"]')).toBeNull()
    expect(triggers[3]!.getAttribute("aria-expanded")).toBe("false")

    fireEvent.click(triggers[3]!)
    expect(onOpenChange).toHaveBeenLastCalledWith(["f3.ts"])
    const region = container.querySelector('[data-slot="session-review-accordion-content"]')!
    expect(triggers[3]!.getAttribute("aria-expanded")).toBe("true")
    expect(triggers[3]!.getAttribute("aria-controls")).toBe(region.id)
    expect(items(container)[3]!.hasAttribute("data-expanded")).toBe(true)

    const moves: Array<[number, string, number]> = [
      [0, "ArrowDown", 1],
      [10, "ArrowDown", 0],
      [0, "ArrowUp", 10],
      [4, "Home", 0],
      [4, "End", 10],
    ]
    for (const [from, key, to] of moves) {
      triggers[from]!.focus()
      fireEvent.keyDown(triggers[from]!, { key })
      expect(document.activeElement, `${key} from ${from}`).toBe(triggers[to])
    }
  })

  it("shows badges, the path split for truncation, and a view button that does not toggle", () => {
    const onViewFile = vi.fn()
    const png = { content: "iVBO", encoding: "base64", mimeType: "image/png" }
    const { container } = renderReview({
      diffs: [
        text("a/b/new.ts", { status: "added", before: "" }),
        text("gone.ts", { after: "" }),
        text("pic.png", { before: png, after: { ...png, content: "AAAA" }, additions: 0, deletions: 0 }),
        text("edit.ts", { additions: 3, deletions: 2 }),
      ],
      onViewFile,
    })
    const badges = Array.from(container.querySelectorAll('[data-slot="session-review-change"]')).map((badge) => [
      badge.getAttribute("data-type"),
      badge.textContent,
    ])
    expect(badges).toEqual([
      ["added", "Added"],
      ["removed", "Removed"],
      ["modified", "Modified"],
    ])
    expect(container.querySelector('[data-slot="session-review-directory"]')!.textContent).toBe("\u202Aa/b/\u202C")
    const image = container.querySelector<HTMLImageElement>('[data-slot="session-review-image"]')!
    expect(image.getAttribute("src")).toBe("data:image/png;base64,AAAA")
    expect(image.alt).toBe("pic.png")

    const item = items(container)[0]!
    fireEvent.click(item.querySelector('[data-slot="session-review-view-button"]')!)
    expect(onViewFile).toHaveBeenCalledWith("a/b/new.ts")
    expect(item.querySelector('[data-testid="diff:a/b/new.ts"]')).not.toBeNull()
  })

  it("never reads a deleted image, and reads a missing one once, showing Image when it fails", async () => {
    const readFile = vi.fn(async (_path: string) => {
      throw new Error("gone")
    })
    const { container } = renderReview({
      diffs: [
        text("old.png", { status: "deleted", before: "", after: "" }),
        text("was.png", { status: "deleted", before: "data:image/png;base64,QQ==", after: "" }),
        text("new.png", { status: "added", before: "", after: "" }),
      ],
      readFile,
    })
    await settle()
    const [old, was, fresh] = items(container)
    expect(old!.querySelector('[data-slot="session-review-image-placeholder"]')!.textContent).toBe("Removed")
    expect(was!.querySelector("img")!.getAttribute("src")).toBe("data:image/png;base64,QQ==")
    expect(fresh!.querySelector('[data-slot="session-review-image-placeholder"]')!.textContent).toBe("Image")
    expect(readFile.mock.calls).toEqual([["new.png"]])

    // Collapsing and expanding again does not ask a second time.
    fireEvent.click(screen.getByRole("button", { name: "Collapse all" }))
    fireEvent.click(screen.getByRole("button", { name: "Expand all" }))
    await settle()
    expect(readFile).toHaveBeenCalledOnce()
  })

  it("shows an image that the server reads", async () => {
    const readFile = vi.fn(async () => ({ type: "binary", content: "QUJD", encoding: "base64", mimeType: "image/png" }))
    const { container } = renderReview({ diffs: [text("fresh.png", { status: "added", before: "", after: "" })], readFile })
    await settle()
    expect(container.querySelector("img")!.getAttribute("src")).toBe("data:image/png;base64,QUJD")
  })

  it("offers the style switch only with a setter and shows the empty state without diffs", () => {
    const onDiffStyleChange = vi.fn()
    const { container, unmount } = renderReview({ diffs: [text("a.ts")], diffStyle: "split", onDiffStyleChange })
    expect(container.querySelector('[data-component="radio-group"]')).not.toBeNull()
    fireEvent.click(screen.getByText("Unified"))
    expect(onDiffStyleChange).toHaveBeenCalledWith("unified")
    unmount()
    const empty = renderReview({ diffs: [], empty: <p>Nothing here</p>, onDiffStyleChange })
    expect(empty.getByText("Nothing here")).toBeTruthy()
    expect(empty.container.querySelector('[data-component="radio-group"]')).toBeNull()
    expect(empty.queryByRole("button", { name: "Expand all" })).toBeNull()
  })

  it("expands a collapsed file for a focused comment, opens the comment and hands the focus back", async () => {
    const onFocusedCommentChange = vi.fn()
    const onOpenChange = vi.fn()
    const diffs = Array.from({ length: 11 }, (_, index) => text(`f${index}.ts`))
    const comment = { id: "c1", file: "f7.ts", selection: { start: 2, end: 3 }, comment: "Why?" }
    const { container } = renderReview({
      diffs,
      comments: [comment],
      onLineComment: () => undefined,
      focusedComment: { file: "f7.ts", id: "c1" },
      onFocusedCommentChange,
      onOpenChange,
    })
    expect(onOpenChange).toHaveBeenLastCalledWith(["f7.ts"])
    expect(container.querySelector('[data-testid="diff:f7.ts"]')).not.toBeNull()
    expect(container.querySelector('[data-comment-id="c1"]')!.hasAttribute("data-open")).toBe(true)
    await vi.waitFor(() => expect(onFocusedCommentChange).toHaveBeenCalledWith(null))
  })

  describe("within reach of the view", () => {
    /** Stands in for the browser's observer: the test says which items are near. */
    class FakeObserver {
      static all: FakeObserver[] = []
      watched = new Set<Element>()
      constructor(readonly callback: (entries: { target: Element; isIntersecting: boolean }[]) => void) {
        FakeObserver.all.push(this)
      }
      observe(element: Element) {
        this.watched.add(element)
      }
      unobserve(element: Element) {
        this.watched.delete(element)
      }
      disconnect() {
        this.watched.clear()
      }
    }
    const reach = (item: HTMLElement, near: boolean) => {
      for (const observer of FakeObserver.all)
        if (observer.watched.has(item)) observer.callback([{ target: item, isIntersecting: near }])
    }
    /** Reports itself drawn, as the real view does once its rows are on the page. */
    const DrawnDiff = (props: { before: { name: string }; onRendered?: () => void }) => {
      onMount(() => queueMicrotask(() => props.onRendered?.()))
      return <div data-testid={`diff:${props.before.name}`} />
    }
    const lines = (count: number, mark: string) => Array.from({ length: count }, (_, index) => `${mark}${index}`).join("\n")

    afterEach(() => {
      FakeObserver.all = []
      vi.unstubAllGlobals()
      vi.restoreAllMocks()
    })

    it("builds an expanded file's body only near the view, and lets a large diff go far from it, keeping its height", async () => {
      vi.stubGlobal("IntersectionObserver", FakeObserver)
      const diffs = [
        text("small.ts", { before: "a\nb\nc\n", after: "a\nB\nc\n", additions: 1, deletions: 1 }),
        text("large.ts", { before: lines(2000, "old"), after: lines(2000, "new"), additions: 2000, deletions: 2000 }),
      ]
      const { container } = render(() => (
        <DiffComponent.provider component={DrawnDiff}>
          <SessionReview diffs={diffs} />
        </DiffComponent.provider>
      ))
      const [small, large] = items(container)
      const diffOf = (file: string) => container.querySelector(`[data-testid="diff:${file}"]`)
      const placeholder = (item: HTMLElement) => item.querySelector<HTMLElement>('[data-slot="session-review-body-placeholder"]')

      // A short list opens expanded. Far from the view each file is a box of its expected height
      // (the new version's lines and the deleted ones, 24 px a row), with no body and no diff, and
      // its trigger controls nothing yet.
      expect(placeholder(small!)!.style.height).toBe("96px")
      expect(placeholder(large!)!.style.height).toBe(`${4000 * 24}px`)
      expect(container.querySelector('[data-slot="session-review-accordion-content"]')).toBeNull()
      expect(small!.querySelector("button")!.hasAttribute("aria-controls")).toBe(false)

      reach(small!, true)
      reach(large!, true)
      expect(placeholder(small!)).toBeNull()
      await vi.waitFor(() => expect(diffOf("small.ts") && diffOf("large.ts")).toBeTruthy())

      // Gone far again: the small diff stays drawn; the large one lets go of its rows but its box
      // keeps the height it had, so nothing below moves.
      vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue(new DOMRect(0, 0, 800, 1234))
      await new Promise((resolve) => setTimeout(resolve, 0))
      reach(small!, false)
      reach(large!, false)
      expect(diffOf("small.ts")).not.toBeNull()
      expect(diffOf("large.ts")).toBeNull()
      const wrapper = large!.querySelector<HTMLElement>('[data-slot="session-review-diff-wrapper"]')!
      expect(wrapper.style.minHeight).toBe("1234px")

      reach(large!, true)
      await vi.waitFor(() => expect(diffOf("large.ts")).not.toBeNull())
    })
  })
})
