// The real `MessageTimeline` over a synthetic directory store: `window.timelineBench.run` opens
// the session as the session page does (a window of the newest turns, the older ones drawn by the
// idle backfill), then streams text into a newest turn at a fixed rate and reports frame times.

import { createAutoScroll } from "@larkspan/ui/auto-scroll"
import { DialogProvider } from "@larkspan/ui/dialog"
import { MarkedProvider } from "@larkspan/ui/markdown"
import { parseMarkdownInPage } from "@larkspan/ui/markdown/page-parser"
import { createMemo, createRoot, createSignal } from "solid-js"
import { createStore, produce } from "solid-js/store"
import { render } from "solid-js/web"
import { DataProvider } from "../../../web/src/components/timeline/data"
import { MessageTimeline } from "../../../web/src/components/timeline/message-timeline"
import { type DirectoryStore, initialDirectoryStore } from "../../../web/src/context/global-sync/types"
import { dict } from "../../../web/src/i18n/en"
import { createTurnBackfill, initialTurnStart } from "../../../web/src/pages/session/turn-window"
import type { Message, Part, UserMessage } from "../../../web/src/sdk"
import "./page.css"

const SID = "ses_bench"
const id = (prefix: string, n: number) => `${prefix}_${String(n).padStart(8, "0")}`
const sentence = "The stand-in streams this text to exercise long answers, with `inline code`, **bold** and *emphasis*. "

export interface BenchResult {
  /** From mounting to the frame after the one that showed the newest turn. */
  firstPaintMs: number
  /** From mounting until every earlier turn was drawn. */
  backfillMs: number
  frames: number[]
  chunks: number
}

declare global {
  interface Window {
    timelineBench: { run(options: { turns: number; chunksPerSecond: number; seconds: number }): Promise<BenchResult> }
  }
}

function earlierTurns(count: number): { messages: Message[]; parts: Record<string, Part[]> } {
  const messages: Message[] = []
  const parts: Record<string, Part[]> = {}
  for (let turn = 0; turn < count; turn++) {
    const user = id("msg", turn * 2)
    const answer = id("msg", turn * 2 + 1)
    messages.push({ id: user, sessionID: SID, role: "user", time: { created: turn * 1000 } })
    messages.push({ id: answer, sessionID: SID, role: "assistant", parentID: user, time: { created: turn * 1000 + 1, completed: turn * 1000 + 900 } })
    parts[user] = [{ id: id("prt", turn * 10), sessionID: SID, messageID: user, type: "text", text: `Question ${turn}: please look at the project.` }]
    parts[answer] = [
      {
        id: id("prt", turn * 10 + 1),
        sessionID: SID,
        messageID: answer,
        type: "tool",
        callID: `call_${turn}`,
        tool: "read",
        state: { status: "completed", input: { filePath: "README.md" }, output: "# Readme", title: "README.md", metadata: {}, time: { start: 1, end: 2 } },
      },
      { id: id("prt", turn * 10 + 2), sessionID: SID, messageID: answer, type: "text", text: `Answer ${turn}. ${sentence.repeat(3)}` },
    ]
  }
  return { messages, parts }
}

const t = (key: string, params?: Record<string, string | number>) => {
  let text = (dict as Record<string, string>)[key] ?? key
  for (const [name, value] of Object.entries(params ?? {})) text = text.replace(`{{${name}}}`, String(value))
  return text
}

/** Whether the last drawn turn is inside the timeline's scroller. */
function newestTurnShown() {
  const column = document.querySelector("[data-slot=message-timeline-scroll]")
  const turns = document.querySelectorAll("[data-message-id]")
  const newest = turns[turns.length - 1]
  if (!column || !newest) return false
  const view = column.getBoundingClientRect()
  const turn = newest.getBoundingClientRect()
  return turn.bottom > view.top && turn.top < view.bottom && turn.height > 0
}

window.timelineBench = {
  async run(options) {
    const [store, setStore] = createStore<DirectoryStore>(initialDirectoryStore())
    const earlier = earlierTurns(options.turns)
    setStore("message", SID, earlier.messages)
    setStore("part", earlier.parts)

    const users = createRoot(() => createMemo(() => (store.message[SID] ?? []).filter((m): m is UserMessage => m.role === "user")))
    // The session page's window of drawn turns and its backfill.
    const [turnStart, setTurnStart] = createSignal(initialTurnStart(options.turns))
    const rendered = createRoot(() => createMemo(() => users().slice(turnStart())))
    let scroller: HTMLElement | undefined
    const backfill = createTurnBackfill({
      turnStart,
      setTurnStart,
      scroller: () => scroller,
      firstTurn: () => scroller?.querySelector<HTMLElement>("[data-message-id]") ?? undefined,
    })
    const root = document.getElementById("root")!
    const mounted = performance.now()
    render(() => {
      const auto = createAutoScroll({ working: () => true })
      return (
        <DialogProvider>
          <MarkedProvider nativeParser={parseMarkdownInPage}>
            <DataProvider
              data={store}
              directory="/bench"
              onPermissionRespond={() => undefined}
              onQuestionReply={() => undefined}
              onQuestionReject={() => undefined}
              onNavigateToSession={() => undefined}
            >
              <MessageTimeline
                mobileChanges={false}
                scroll={{ overflow: true, bottom: true }}
                onResumeScroll={auto.resume}
                setScrollRef={(element) => {
                  scroller = element
                  auto.scrollRef(element)
                }}
                setContentRef={auto.contentRef}
                onScheduleScrollState={() => undefined}
                onAutoScrollHandleScroll={auto.handleScroll}
                onAutoScrollInteraction={auto.handleInteraction}
                onMarkScrollGesture={() => undefined}
                hasScrollGesture={() => false}
                isDesktop
                onScrollSpyScroll={() => undefined}
                showHeader
                centered
                title="Benchmark session"
                sessionID={SID}
                titleState={{ editing: false, draft: "", saving: false, menuOpen: false, pendingRename: false }}
                titleRef={() => undefined}
                openTitleEditor={() => undefined}
                closeTitleEditor={() => undefined}
                saveTitleEditor={() => undefined}
                onTitleDraft={() => undefined}
                onTitleMenuOpen={() => undefined}
                onTitlePendingRename={() => undefined}
                onNavigateParent={() => undefined}
                onArchiveSession={() => undefined}
                onDeleteSession={() => undefined}
                turnStart={turnStart()}
                onRenderEarlier={() => undefined}
                historyMore={false}
                historyLoading={false}
                onLoadEarlier={() => undefined}
                renderedUserMessages={rendered()}
                anchor={(messageID) => `message-${messageID}`}
                onRegisterMessage={() => undefined}
                onUnregisterMessage={() => undefined}
                lastUserMessageID={users().at(-1)?.id}
                expanded={{}}
                onToggleExpanded={() => undefined}
                t={t}
              />
            </DataProvider>
          </MarkedProvider>
        </DialogProvider>
      )
    }, root)
    // First paint: the frame after the one that showed the newest turn.
    await new Promise<void>((resolve) => {
      const check = () => (newestTurnShown() ? requestAnimationFrame(() => setTimeout(resolve)) : requestAnimationFrame(check))
      requestAnimationFrame(check)
    })
    const firstPaintMs = performance.now() - mounted
    backfill.schedule()
    await new Promise<void>((resolve) => {
      const check = () => (turnStart() === 0 ? resolve() : requestAnimationFrame(check))
      requestAnimationFrame(check)
    })
    const backfillMs = performance.now() - mounted

    // The newest turn: a prompt, then an answer that grows by one chunk at the given rate.
    const user = id("msg", options.turns * 2)
    const answer = id("msg", options.turns * 2 + 1)
    const textID = id("prt", options.turns * 10 + 2)
    setStore(
      produce((draft) => {
        draft.message[SID]!.push({ id: user, sessionID: SID, role: "user", time: { created: Date.now() } })
        draft.message[SID]!.push({ id: answer, sessionID: SID, role: "assistant", parentID: user, time: { created: Date.now() } })
        draft.part[user] = [{ id: id("prt", options.turns * 10), sessionID: SID, messageID: user, type: "text", text: "Stream a long answer" }]
        draft.part[answer] = [{ id: textID, sessionID: SID, messageID: answer, type: "text", text: "" }]
        draft.session_status[SID] = { type: "busy" }
      }),
    )

    const frames: number[] = []
    let last = performance.now()
    let measuring = true
    const frame = (now: number) => {
      frames.push(now - last)
      last = now
      if (measuring) requestAnimationFrame(frame)
    }
    requestAnimationFrame(frame)

    const total = options.chunksPerSecond * options.seconds
    let chunks = 0
    await new Promise<void>((resolve) => {
      const timer = setInterval(() => {
        chunks++
        const grown = `${chunks % 12 === 0 ? "\n\n" : ""}word${chunks} `
        setStore(
          "part",
          answer,
          produce((list) => {
            const part = list[0]
            if (part?.type === "text") part.text += grown
          }),
        )
        if (chunks >= total) {
          clearInterval(timer)
          resolve()
        }
      }, 1000 / options.chunksPerSecond)
    })
    measuring = false
    setStore("session_status", SID, { type: "idle" })
    return { firstPaintMs, backfillMs, frames: frames.slice(1), chunks }
  },
}
document.body.dataset.ready = ""
