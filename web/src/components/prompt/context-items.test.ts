import { describe, expect, it } from "vitest"
import type { ContextItem } from "../../context/prompt/types"
import { chipSelection, commentDestination, createOpenComment } from "./context-items"

const lines = (startLine: number, endLine: number) => ({ startLine, endLine, startChar: 0, endChar: 0 })
const item = (extra: Partial<ContextItem> = {}): ContextItem => ({ type: "file", path: "src/app.ts", ...extra })

describe("a chip's selection", () => {
  it.each([
    [undefined, ""],
    [lines(7, 7), ":7"],
    [lines(10, 12), ":10-12"],
  ])("%j reads %j", (selection, expected) => {
    expect(chipSelection({ selection })).toBe(expected)
  })
})

describe("opening a chip's comment", () => {
  it.each([
    { name: "no comment", item: item(), changed: ["src/app.ts"], expected: undefined },
    { name: "from the review", item: item({ commentID: "c1", commentOrigin: "review" }), changed: [], expected: "changes" },
    { name: "from the file, though changed", item: item({ commentID: "c1", commentOrigin: "file" }), changed: ["src/app.ts"], expected: "file" },
    { name: "no origin, file changed", item: item({ commentID: "c1" }), changed: ["src/app.ts"], expected: "changes" },
    { name: "no origin, file unchanged", item: item({ commentID: "c1" }), changed: ["src/other.ts"], expected: "file" },
  ])("$name leads to $expected", ({ item, changed, expected }) => {
    expect(commentDestination(item, changed)).toBe(expected)
  })

  function run(target: ContextItem, changed: string[]) {
    const calls: string[] = []
    const frames: Array<() => void> = []
    const open = createOpenComment({
      changedFiles: () => changed,
      setActive: (t) => calls.push(`active ${t.file}#${t.id}`),
      setFocus: (t) => calls.push(`focus ${t.file}#${t.id}`),
      openReviewPanel: () => calls.push("review panel"),
      setFileTreeTab: (tab) => calls.push(`tree ${tab}`),
      openFileTab: (path) => calls.push(`tab ${path}`),
      nextFrame: (step) => frames.push(step),
    })
    open(target)
    const beforeFrame = [...calls]
    for (const step of frames) step()
    return { beforeFrame, after: calls.slice(beforeFrame.length) }
  }

  it("shows a review comment in the changes and focuses it on the next frame", () => {
    expect(run(item({ commentID: "c1", commentOrigin: "review" }), [])).toEqual({
      beforeFrame: ["active src/app.ts#c1", "review panel", "tree changes"],
      after: ["focus src/app.ts#c1"],
    })
  })

  it("opens a file comment's file in a tab with the tree on all files", () => {
    expect(run(item({ commentID: "c2", commentOrigin: "file" }), ["src/app.ts"])).toEqual({
      beforeFrame: ["active src/app.ts#c2", "review panel", "tree all", "tab src/app.ts"],
      after: ["focus src/app.ts#c2"],
    })
  })

  it("does nothing for a chip without a comment", () => {
    expect(run(item(), ["src/app.ts"])).toEqual({ beforeFrame: [], after: [] })
  })
})
