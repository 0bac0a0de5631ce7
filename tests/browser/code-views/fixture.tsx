import { Code, CodeComponent, getWorkerPool, type SelectedLineRange } from "@larkspan/ui/code"
import { Diff } from "@larkspan/ui/diff"
import { LineComment, LineCommentEditor } from "@larkspan/ui/line-comment"
import { createSignal, For, Show } from "solid-js"
import { render } from "solid-js/web"
import { startMountFigures } from "./bench"
import { type Probe, probeFeatures } from "./probe"
import { AFTER, BEFORE, bigChange, bigFile, SAMPLE, SAMPLE_NAME } from "./samples"
import "./fixture.css"

interface CodeViewsState {
  probe?: Probe
  events: string[]
  rendered: { code: number; diff: number }
  marks: number[]
  setScheme: (scheme: "light" | "dark" | "none") => void
  setDiffStyle: (style: "unified" | "split") => void
  setCodeContents: (text: string) => void
  setDiffSelection: (range: SelectedLineRange | null) => void
  setCodeSelection: (range: SelectedLineRange | null) => void
  setCommented: (ranges: SelectedLineRange[]) => void
  setDiffCommented: (ranges: SelectedLineRange[]) => void
  comments: string[]
  workerStats: () => unknown
}

declare global {
  interface Window {
    codeViews: CodeViewsState
    __codeViewsInjected?: number
  }
}

const params = new URLSearchParams(location.search)
const bigLines = Number(params.get("big") ?? 0)
const bigChanges = Number(params.get("changes") ?? 0)
const initialStyle = params.get("style") === "split" ? "split" : "unified"

const [scheme, setScheme] = createSignal<"light" | "dark" | "none">("none")
const [diffStyle, setDiffStyle] = createSignal<"unified" | "split">(initialStyle)
const [codeText, setCodeText] = createSignal(bigLines > 0 && bigChanges === 0 ? bigFile(bigLines) : SAMPLE)
const [diffSelection, setDiffSelection] = createSignal<SelectedLineRange | null>(null)
const [codeSelection, setCodeSelection] = createSignal<SelectedLineRange | null>(null)
const [commented, setCommented] = createSignal<SelectedLineRange[]>([{ start: 4, end: 6 }])
const [diffCommented, setDiffCommented] = createSignal<SelectedLineRange[]>([])
const [draft, setDraft] = createSignal("")
const [comments, setComments] = createSignal<string[]>([])

const bigBefore = bigChanges > 0 ? bigFile(bigLines || 20_000) : BEFORE
const bigAfter = bigChanges > 0 ? bigChange(bigBefore, bigChanges) : AFTER

const state: CodeViewsState = {
  events: [],
  rendered: { code: 0, diff: 0 },
  marks: [],
  setScheme: (next) => {
    setScheme(next)
    if (next === "none") document.documentElement.removeAttribute("data-color-scheme")
    else document.documentElement.setAttribute("data-color-scheme", next)
    document.documentElement.style.colorScheme = next === "none" ? "" : next
  },
  setDiffStyle,
  setCodeContents: setCodeText,
  setDiffSelection,
  setCodeSelection,
  setCommented,
  setDiffCommented,
  comments: [],
  workerStats: () => getWorkerPool("unified")?.getStats(),
}
window.codeViews = state
const log = (event: string) => state.events.push(event)
const show = (range: SelectedLineRange | null) => (range ? JSON.stringify(range) : "null")

function Fixture() {
  const showCode = bigChanges === 0
  const showDiff = bigLines === 0 || bigChanges > 0
  return (
    <CodeComponent.provider component={Code}>
      <main class="flex flex-col gap-4 p-4" data-scheme={scheme()}>
        <Show when={showCode}>
          <section data-testid="code-section" class="relative">
            <Code
              file={{ name: SAMPLE_NAME, contents: codeText() }}
              enableLineSelection
              overflow="scroll"
              selectedLines={codeSelection()}
              commentedLines={commented()}
              onLineSelected={(range) => log(`code-selected ${show(range)}`)}
              onLineSelectionEnd={(range) => log(`code-end ${show(range)}`)}
              onRendered={() => {
                rendered?.()
                state.rendered.code++
                log("code-rendered")
              }}
            />
            <Show when={bigLines === 0}>
              <LineComment id="c1" top={96} open comment="Why not a map?" selection="lines 4-6" />
              <LineCommentEditor
                id="draft"
                top={300}
                value={draft()}
                selection="line 14"
                autofocus={false}
                onInput={setDraft}
                onCancel={() => setDraft("")}
                onSubmit={(text) => {
                  setComments((list) => [...list, text])
                  state.comments = comments()
                  setDraft("")
                }}
              />
            </Show>
          </section>
        </Show>
        <Show when={showDiff}>
          <section data-testid="diff-section">
            <Diff
              before={{ name: "values.ts", contents: bigBefore }}
              after={{ name: "values.ts", contents: bigAfter }}
              diffStyle={diffStyle()}
              enableLineSelection
              selectedLines={diffSelection()}
              commentedLines={diffCommented()}
              onLineSelected={(range) => log(`diff-selected ${show(range)}`)}
              onLineSelectionEnd={(range) => log(`diff-end ${show(range)}`)}
              onRendered={() => {
                rendered?.()
                state.rendered.diff++
                log("diff-rendered")
              }}
            />
          </section>
        </Show>
        <ul data-testid="comments">
          <For each={comments()}>{(text) => <li>{text}</li>}</For>
        </ul>
      </main>
    </CodeComponent.provider>
  )
}

const root = document.getElementById("root")
const rendered = bigLines > 0 || bigChanges > 0 ? startMountFigures(bigChanges > 0 ? "diff" : "code") : undefined
if (root) render(() => <Fixture />, root)
probeFeatures().then((probe) => {
  state.probe = probe
})
