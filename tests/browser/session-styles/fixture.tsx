// The session views' markup under the application's style sheet: a turn with a 40 px title and a
// 60 px sticky header over its changed files, a faded response, a collapsible prompt, a pending
// permission in a long turn, a column of lazily rendered messages, a long column of turns, and
// one of each region whose text a person may or may not select.
import { DialogProvider } from "@larkspan/ui/dialog"
import { For, type JSX } from "solid-js"
import { render } from "solid-js/web"
import { PermissionFrame } from "../../../web/src/components/message/tools/permission-frame"
import { UserMessageDisplay } from "../../../web/src/components/message/user-message"
import "./fixture.css"

const filler = (height: number, label: string) => <div style={{ height: `${height}px` }}>{label}</div>

/** A turn inside a scroller whose session title is 40 px high. */
function StickyTurn(props: { testid: string; children: JSX.Element }) {
  return (
    <div data-testid={props.testid} style={{ "--session-title-height": "40px" }}>
      <div data-component="session-turn" style={{ "--session-turn-sticky-height": "60px" }}>
        <div data-slot="session-turn-content">
          <div data-slot="session-turn-message-container">
            <div data-slot="session-turn-sticky" style={{ height: "60px" }}>
              prompt
            </div>
            {props.children}
          </div>
        </div>
      </div>
    </div>
  )
}

const promptText = ["First line", "Second line", "Third line", "Fourth line"].join("\n")
const prompt = { id: "msg_1", sessionID: "ses_1", role: "user" as const, time: { created: 0 } }
const promptParts = [{ id: "prt_1", sessionID: "ses_1", messageID: "msg_1", type: "text" as const, text: promptText }]

const lazyHeights = Array.from({ length: 60 }, (_, index) => 80 + ((index * 37) % 200))

render(
  () => (
    <DialogProvider>
      <section>
        <StickyTurn testid="sticky-scroller">
          {filler(200, "steps")}
          <div data-slot="session-turn-accordion">
            <div data-slot="session-turn-accordion-header" data-testid="changed-file-header" style={{ height: "32px" }}>
              src/a.ts
            </div>
            {filler(2000, "diff")}
          </div>
        </StickyTurn>
      </section>

      <section>
        <div data-component="markdown" data-slot="session-turn-markdown" data-fade="" data-testid="faded">
          <For each={Array.from({ length: 31 }, (_, index) => index + 1)}>{(block) => <p>block {block}</p>}</For>
        </div>
      </section>

      <section data-testid="prompt">
        <UserMessageDisplay message={prompt} parts={promptParts} />
      </section>

      <section>
        <StickyTurn testid="permission-scroller">
          {filler(900, "earlier steps")}
          <div data-component="tool-part-wrapper" data-permission="" data-testid="pending" style={{ height: "80px" }}>
            <div data-component="basic-tool">bash</div>
            <div data-component="permission-prompt">allow?</div>
            <PermissionFrame />
          </div>
          {filler(900, "later steps")}
        </StickyTurn>
      </section>

      <section>
        <div data-testid="lazy-scroller">
          <For each={lazyHeights}>
            {(height, index) => (
              <div data-component="assistant-message" data-index={index()}>
                {filler(height, `message ${index()}`)}
              </div>
            )}
          </For>
        </div>
      </section>

      <section data-component="message-timeline">
        <div data-slot="message-timeline-list" data-testid="turn-list">
          <For each={Array.from({ length: 200 }, (_, index) => index)}>
            {(index) => (
              <div data-message-id={`msg_${index}`}>
                <div data-component="session-turn">turn {index}</div>
              </div>
            )}
          </For>
        </div>
      </section>

      <section data-testid="regions">
        <div data-component="session-turn">
          <div data-slot="session-turn-summary-title" data-region="turn title">Response</div>
          <div data-component="text-part" data-region="answer">
            <div data-component="markdown">
              <p>An answer to read.</p>
            </div>
          </div>
          <div data-component="tool-output" data-region="tool output">
            output line
          </div>
          <div data-component="tool-trigger" data-region="tool title">
            <span data-slot="basic-tool-tool-title">Shell</span>
          </div>
          <ul data-component="todos" data-region="to-do list">
            <li>write the test</li>
          </ul>
          <ul data-component="diagnostics" data-region="diagnostics">
            <li data-slot="diagnostic">unused variable</li>
          </ul>
          <div data-component="card" data-variant="error" data-slot="error-card" data-region="error card">
            overloaded
          </div>
          <div data-component="prompt-input" contentEditable data-region="prompt editor">
            draft
          </div>
          <input data-region="input" value="a field" />
          <textarea data-region="text area">a text area</textarea>
          <div data-component="terminal" data-region="terminal">
            $ ls
          </div>
          <div data-slot="file-tab-code" data-region="file-tab code">
            const a = 1
          </div>
          <div data-slot="new-session-root" data-region="new-session path">
            /home/me/project
          </div>
          <div data-slot="session-review-header" data-region="review header">
            Review
          </div>
          <button type="button" data-component="button" data-region="button">
            Send
          </button>
        </div>
      </section>
    </DialogProvider>
  ),
  document.getElementById("root")!,
)
document.body.dataset.ready = ""
