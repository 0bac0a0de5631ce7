import {
  highlightCodeBlocks,
  Markdown,
  MarkedProvider,
  patchMarkdown,
  renderMathExpressions,
  sanitize,
} from "@larkspan/ui/markdown"
import { parseMarkdownInPage } from "@larkspan/ui/markdown/page-parser"
import { createSignal } from "solid-js"
import { render } from "solid-js/web"
import "./fixture.css"

interface StreamStep {
  ms: number
  added: number
  removed: number
  /** Time of each stage: convert, maths, highlight, sanitise, patch and layout. */
  stages: number[]
}

declare global {
  interface Window {
    markdown: {
      setText(text: string): void
      parses(): number
      /**
       * Runs the whole pipeline (parse, maths, highlight, sanitise, patch) once per prefix, into
       * an emptied bench view unless `resume` continues on what it shows.
       */
      stream(prefixes: string[], resume?: boolean): Promise<StreamStep[]>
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

window.markdown = {
  setText,
  parses: () => parses,
  async stream(prefixes, resume = false) {
    const root = document.querySelector<HTMLElement>('[data-testid="bench"]')!
    if (!resume) root.replaceChildren()
    const steps: StreamStep[] = []
    for (const prefix of prefixes) {
      // The stages of the Marked context's parse and of the view's display, timed one by one.
      const marks = [performance.now()]
      const converted = await parseMarkdownInPage(prefix)
      marks.push(performance.now())
      const typeset = renderMathExpressions(converted)
      marks.push(performance.now())
      const highlighted = await highlightCodeBlocks(typeset)
      marks.push(performance.now())
      const html = sanitize(highlighted)
      marks.push(performance.now())
      const { added, removed } = patchMarkdown(root, html)
      // Layout is part of an update's cost.
      void root.offsetHeight
      marks.push(performance.now())
      const stages = marks.slice(1).map((mark, index) => mark - marks[index]!)
      steps.push({ ms: marks.at(-1)! - marks[0]!, added, removed, stages })
    }
    return steps
  },
}
document.body.dataset.ready = "true"
