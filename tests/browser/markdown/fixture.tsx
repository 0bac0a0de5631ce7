import {
  highlightCodeBlocks,
  Markdown,
  MarkedProvider,
  patchMarkdown,
  renderMathExpressions,
  sanitize,
} from "@larkspan/ui/markdown"
import { parseMarkdownInPage } from "@larkspan/ui/markdown/page-parser"
import { endsInOpenFence } from "@larkspan/ui/markdown/open-fence"
import { renderBlocks } from "@larkspan/ui/markdown/render-blocks"
import { createSignal } from "solid-js"
import { render } from "solid-js/web"
import "./fixture.css"

interface StreamStep {
  ms: number
  added: number
  removed: number
  /** Time of each stage: convert; typeset, highlight and sanitise; patch; layout. */
  stages: number[]
}

declare global {
  interface Window {
    markdown: {
      setText(text: string): void
      parses(): number
      /**
       * Runs the whole pipeline (convert, maths, highlight, sanitise, patch) once per prefix into
       * the bench view, emptied first unless `resume` continues on what it shows. Block by block
       * as the view renders, or with `whole` over the whole document at once.
       */
      stream(prefixes: string[], options?: { resume?: boolean; whole?: boolean }): Promise<StreamStep[]>
      /** The text rendered at once, over the whole document, into a fresh root: its HTML. */
      renderOnce(text: string): Promise<string>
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

async function renderWhole(converted: string): Promise<string> {
  return sanitize(await highlightCodeBlocks(renderMathExpressions(converted)))
}

window.markdown = {
  setText,
  parses: () => parses,
  async stream(prefixes, options = {}) {
    const root = document.querySelector<HTMLElement>('[data-testid="bench"]')!
    if (!options.resume) root.replaceChildren()
    const steps: StreamStep[] = []
    for (const prefix of prefixes) {
      // The stages of an update, timed one by one: convert; typeset, highlight and sanitise;
      // patch; layout.
      const marks = [performance.now()]
      const converted = await parseMarkdownInPage(prefix)
      marks.push(performance.now())
      const html = options.whole
        ? await renderWhole(converted)
        : (await renderBlocks(converted, { holdOpenCode: endsInOpenFence(prefix) })).blocks
      marks.push(performance.now())
      const { added, removed } = patchMarkdown(root, html)
      marks.push(performance.now())
      // Layout is part of an update's cost.
      void root.offsetHeight
      marks.push(performance.now())
      const stages = marks.slice(1).map((mark, index) => mark - marks[index]!)
      steps.push({ ms: marks.at(-1)! - marks[0]!, added, removed, stages })
    }
    return steps
  },
  async renderOnce(text) {
    const root = document.createElement("div")
    patchMarkdown(root, await renderWhole(await parseMarkdownInPage(text)))
    return root.innerHTML
  },
}
document.body.dataset.ready = "true"
