// The kit's `SessionReview` over 300 synthetic diffs shaped like the stand-in's `changes 300` (a
// tenth added, a tenth deleted, the rest modified, twenty of them 2,000 lines long). The button
// `#review-opener` shows and hides the review, as the session page's toggle does.

import { DiffComponent } from "@larkspan/ui/code"
import { Diff } from "@larkspan/ui/diff"
import { type ReviewDiff, SessionReview } from "@larkspan/ui/session-review"
import { createSignal, Show } from "solid-js"
import { render } from "solid-js/web"
import "./page.css"

const FILES = 300
const LARGE = 20

function sourceText(index: number, lines: number, factor: number): string {
  let out = `// Generated for the review benchmark, file ${index}\n`
  for (let line = 1; line < lines; line++) out += `export const value${line} = ${line % 4 === 0 ? line * factor : line}\n`
  return out
}

const folder = (index: number) => `larkspan-changes/area-${String(Math.floor(index / 50)).padStart(2, "0")}/part-${Math.floor(index / 10) % 5}/`
const countLines = (text: string) => text.split("\n").length - 1

function makeDiffs(count: number): ReviewDiff[] {
  const added = Math.floor(count / 10)
  const deleted = Math.floor(count / 10)
  const diffs: ReviewDiff[] = []
  for (let index = 0; index < count - added - deleted; index++) {
    const lines = index >= 1 && index <= LARGE ? 2000 : 12 + (index % 7) * 3
    const before = sourceText(index, lines, 1)
    const after = `${sourceText(index, lines, 2)}export const touched = true\n`
    const changed = Math.floor((lines - 1) / 4)
    diffs.push({ file: `${folder(index)}file-${String(index).padStart(4, "0")}.ts`, before, after, additions: changed + 1, deletions: changed })
  }
  for (let index = 0; index < added; index++) {
    const after = sourceText(5000 + index, 20, 1)
    diffs.push({ file: `${folder(index)}new-${String(index).padStart(4, "0")}.ts`, before: "", after, additions: countLines(after), deletions: 0, status: "added" })
  }
  for (let index = 0; index < deleted; index++) {
    const before = sourceText(7000 + index, 20, 1)
    diffs.push({ file: `${folder(index)}old-${String(index).padStart(4, "0")}.ts`, before, after: "", additions: 0, deletions: countLines(before), status: "deleted" })
  }
  return diffs
}

const diffs = makeDiffs(FILES)

function Page() {
  const [shown, setShown] = createSignal(false)
  const [open, setOpen] = createSignal<string[]>([])
  return (
    <DiffComponent.provider component={Diff}>
      <button id="review-opener" type="button" onClick={() => setShown((value) => !value)}>
        Review
      </button>
      <Show when={shown()}>
        <SessionReview diffs={diffs} open={open()} onOpenChange={setOpen} diffStyle="unified" classes={{ root: "min-h-0 flex-1 overflow-y-auto" }} />
      </Show>
    </DiffComponent.provider>
  )
}

render(() => <Page />, document.getElementById("root")!)
document.body.dataset.ready = ""
