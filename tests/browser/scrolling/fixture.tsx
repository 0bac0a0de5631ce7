// A scrolling column driven from the test: `window.scrolling` grows its content, switches the
// agent's work on and off and reads the follow state; a prompt whose line height the test sets
// checks when a collapsed message may expand.

import { type AutoScroll, createAutoScroll, type OverflowAnchor } from "@larkspan/ui/auto-scroll"
import { DialogProvider } from "@larkspan/ui/dialog"
import { createSignal, For } from "solid-js"
import { render } from "solid-js/web"
import { UserMessageDisplay } from "../../../web/src/components/message/user-message"
import "./fixture.css"

declare global {
  interface Window {
    scrolling: {
      setWorking(working: boolean): void
      grow(lines: number): void
      userScrolled(): boolean
      anchor(): string
      auto: AutoScroll
      setPromptLine(pixels: number): void
    }
  }
}

function Column(props: { anchor: OverflowAnchor }) {
  const [working, setWorking] = createSignal(false)
  const [lines, setLines] = createSignal<number[]>(Array.from({ length: 40 }, (_, i) => i))
  const auto = createAutoScroll({ working, overflowAnchor: props.anchor })
  let scroller!: HTMLDivElement
  window.scrolling = {
    setWorking,
    grow: (count) => setLines((list) => [...list, ...Array.from({ length: count }, (_, i) => list.length + i)]),
    userScrolled: auto.userScrolled,
    anchor: () => scroller.style.getPropertyValue("overflow-anchor"),
    auto,
    setPromptLine: (pixels) => document.querySelector<HTMLElement>("[data-testid=prompt]")!.style.setProperty("--line", `${pixels}px`),
  }
  return (
    <div
      ref={(element) => {
        scroller = element
        auto.scrollRef(element)
      }}
      data-testid="scroller"
      style={{ height: "300px", width: "400px", overflow: "auto" }}
      onScroll={auto.handleScroll}
      onClick={auto.handleInteraction}
    >
      <div ref={auto.contentRef}>
        <For each={lines()}>{(line) => <div style={{ height: "20px" }}>line {line}</div>}</For>
        <pre data-testid="nested" data-scrollable style={{ height: "120px", overflow: "auto", margin: 0 }}>
          {Array.from({ length: 40 }, (_, i) => `nested ${i}`).join("\n")}
        </pre>
      </div>
    </div>
  )
}

const prompt = { id: "msg_1", sessionID: "ses_1", role: "user" as const, time: { created: 0 } }
const parts = [{ id: "prt_1", sessionID: "ses_1", messageID: "msg_1", type: "text" as const, text: "First line\nSecond line" }]

render(
  () => (
    <DialogProvider>
      <Column anchor="dynamic" />
      <div data-testid="prompt" style={{ width: "400px", "--line": "32px" }}>
        <UserMessageDisplay message={prompt} parts={parts} />
      </div>
    </DialogProvider>
  ),
  document.getElementById("root")!,
)
document.body.dataset.ready = ""
