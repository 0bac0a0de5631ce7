import { Markdown, MarkedProvider, createMarked, patchMarkdown, sanitize } from "@larkspan/ui/markdown"
import { parseMarkdownInPage } from "@larkspan/ui/markdown/page-parser"
import { createSignal } from "solid-js"
import { render } from "solid-js/web"
import "./fixture.css"

interface StreamStep {
  ms: number
  added: number
  removed: number
}

declare global {
  interface Window {
    markdown: {
      setText(text: string): void
      parses(): number
      /** Runs the whole pipeline (parse, maths, highlight, sanitise, patch) once per prefix. */
      stream(prefixes: string[]): Promise<StreamStep[]>
    }
    /** Set by any XSS vector that manages to run. */
    xssRan: string[]
  }
}

window.xssRan = []
let parses = 0
const countingParser = (markdown: string) => {
  parses++
  return parseMarkdownInPage(markdown)
}

const [text, setText] = createSignal("")

render(
  () => (
    <MarkedProvider nativeParser={countingParser}>
      <main>
        <Markdown text={text()} data-testid="view" />
        <div data-component="markdown" data-testid="bench" />
      </main>
    </MarkedProvider>
  ),
  document.getElementById("root")!,
)

const marked = createMarked(parseMarkdownInPage)

window.markdown = {
  setText,
  parses: () => parses,
  async stream(prefixes) {
    const root = document.querySelector<HTMLElement>('[data-testid="bench"]')!
    root.replaceChildren()
    const steps: StreamStep[] = []
    for (const prefix of prefixes) {
      const start = performance.now()
      const html = sanitize(await marked.parse(prefix))
      const { added, removed } = patchMarkdown(root, html)
      // Layout is part of an update's cost.
      void root.offsetHeight
      steps.push({ ms: performance.now() - start, added, removed })
    }
    return steps
  },
}
document.body.dataset.ready = "true"
