import { createAutoScroll } from "@larkspan/ui/auto-scroll"
import { Button } from "@larkspan/ui/button"
import { useI18n } from "@larkspan/ui/context/i18n"
import { Markdown } from "@larkspan/ui/markdown"
import { Spinner } from "@larkspan/ui/spinner"
import { createEffect, createMemo, createSignal, For, type JSX, on, onCleanup, Show } from "solid-js"
import { CopyButton } from "../message/copy-button"
import { Message } from "../message/message"
import { Part } from "../message/part"
import { AssistantMessageItem } from "./assistant-message-item"
import { computeStatusFromPart, retryLine } from "./conversation"
import { useData } from "./data"
import { createDuration, createRetrySeconds, createShownStatus } from "./turn-clock"
import { createTurnModel } from "./turn-model"

/** The response's fade: the 30th block starts after 3 s and rises for 0.4 s. */
export const RESPONSE_FADE_MS = 3_500

export interface SessionTurnProps {
  sessionID: string
  /** The user message of the turn. */
  messageID: string
  /** Default: the newest user message of the session. */
  lastUserMessageID?: string
  stepsExpanded: boolean
  onStepsExpandedToggle: () => void
  onUserInteracted?: () => void
  classes?: { root?: string; content?: string; container?: string }
  /** Drawn after the turn. */
  children?: JSX.Element
}

/** One prompt and the agent's answer to it, live from the store. */
export function SessionTurn(props: SessionTurnProps) {
  const data = useData()
  const i18n = useI18n()
  const turn = createTurnModel(data, {
    sessionID: () => props.sessionID,
    messageID: () => props.messageID,
    lastUserMessageID: () => props.lastUserMessageID,
    stepsExpanded: () => props.stepsExpanded,
  })

  const status = createMemo(() => computeStatusFromPart(turn.statusPart(), i18n.t))
  const shownStatus = createShownStatus(status)
  const retrySeconds = createRetrySeconds(turn.retry, {
    sessionID: () => props.sessionID,
    messageID: () => props.messageID,
  })
  const duration = createDuration({
    start: () => turn.user()?.time.created,
    end: () => {
      const newest = turn.assistants().at(-1)
      return newest?.time.completed
    },
    working: turn.working,
    locale: i18n.locale,
  })
  const responseText = () => {
    const part = turn.response()
    return part?.type === "text" ? part.text : ""
  }
  const showResponse = () => !turn.working() && !!responseText()

  // The response rises into view block by block when it arrives while the turn is on the page; a
  // finished turn drawn again (the session opened, the turn scrolled back into the window) shows
  // it at once. The mark goes once the fade has played, so later patches of a block (its code
  // highlighted) do not fade it again.
  const arrivedLive = createMemo<boolean>((seen) => seen || turn.working(), false)
  const [fading, setFading] = createSignal(false)
  createEffect(
    on(showResponse, (shown) => {
      if (!shown || !arrivedLive()) return
      setFading(true)
      const timer = setTimeout(() => setFading(false), RESPONSE_FADE_MS)
      onCleanup(() => {
        clearTimeout(timer)
        setFading(false)
      })
    }),
  )

  const autoScroll = createAutoScroll({
    working: turn.working,
    overflowAnchor: "auto",
    onUserInteracted: () => props.onUserInteracted?.(),
  })

  const [stickyHeight, setStickyHeight] = createSignal(0)
  const observeSticky = (element: HTMLDivElement) => {
    if (typeof ResizeObserver === "undefined") return
    const observer = new ResizeObserver(() => setStickyHeight(Math.ceil(element.getBoundingClientRect().height)))
    observer.observe(element)
    onCleanup(() => {
      observer.disconnect()
      setStickyHeight(0)
    })
  }

  const triggerText = () => {
    const retry = turn.retry()
    if (retry) return undefined
    if (turn.working()) return shownStatus() || i18n.t("ui.sessionTurn.status.consideringNextSteps")
    return i18n.t(props.stepsExpanded ? "ui.sessionTurn.steps.hide" : "ui.sessionTurn.steps.show")
  }

  return (
    <div
      data-component="session-turn"
      class={props.classes?.root}
      style={{ "--session-turn-sticky-height": `${stickyHeight()}px` }}
    >
      <div
        ref={autoScroll.scrollRef}
        data-slot="session-turn-content"
        class={props.classes?.content}
        onScroll={autoScroll.handleScroll}
        onClick={autoScroll.handleInteraction}
      >
        <div ref={autoScroll.contentRef}>
          <Show when={turn.user()}>
            {(user) => (
              <div
                data-slot="session-turn-message-container"
                data-message={user().id}
                class={props.classes?.container}
              >
                <Show
                  when={turn.shellPart()}
                  fallback={
                    <>
                      <Show when={turn.attachments().length > 0}>
                        <div data-slot="session-turn-attachments">
                          <Message message={user()} parts={turn.attachments()} />
                        </div>
                      </Show>
                      <div
                        ref={observeSticky}
                        data-slot="session-turn-sticky"
                      >
                        <div data-slot="session-turn-message-content">
                          <Message message={user()} parts={turn.otherParts()} />
                        </div>
                        <Show when={turn.working() || turn.hasTools()}>
                          <div data-slot="session-turn-response-trigger">
                            <Button
                              variant="ghost"
                              size="small"
                              data-slot="session-turn-collapsible-trigger-content"
                              data-expandable={turn.assistants().length > 0 ? "" : undefined}
                              aria-expanded={props.stepsExpanded}
                              onClick={() => props.onStepsExpandedToggle()}
                            >
                              <Show
                                when={turn.working()}
                                fallback={
                                  <span data-slot="session-turn-trigger-icon" aria-hidden="true">
                                    {props.stepsExpanded ? "▴" : "▾"}
                                  </span>
                                }
                              >
                                <Spinner class="size-3" />
                              </Show>
                              <Show when={turn.retry()}>
                                {(retry) => {
                                  const line = () => retryLine(retry(), retrySeconds(), i18n.t)
                                  return (
                                    <>
                                      <span data-slot="session-turn-retry-message">{line().message}</span>
                                      <span data-slot="session-turn-retry-seconds">{line().retrying}</span>
                                      <span data-slot="session-turn-retry-attempt">{line().attempt}</span>
                                    </>
                                  )
                                }}
                              </Show>
                              <Show when={triggerText()}>
                                <span data-slot="session-turn-status-text">{triggerText()}</span>
                              </Show>
                              <Show when={duration()}>
                                <span data-slot="session-turn-duration">· {duration()}</span>
                              </Show>
                            </Button>
                          </div>
                        </Show>
                      </div>
                      <Show when={props.stepsExpanded && turn.assistants().length > 0}>
                        <div
                          data-slot="session-turn-collapsible-content-inner"
                          aria-hidden={turn.working() ? "true" : undefined}
                        >
                          <For each={turn.assistants()}>
                            {(message) => (
                              <AssistantMessageItem
                                message={message}
                                working={turn.working()}
                                responsePartID={turn.response()?.id}
                                hidden={turn.hidden()}
                              />
                            )}
                          </For>
                          <Show when={turn.error()}>
                            <ErrorCard text={turn.error()} />
                          </Show>
                        </div>
                      </Show>
                      <Show when={turn.answered().length > 0}>
                        <div data-slot="session-turn-answered-question-parts">
                          <For each={turn.answered()}>
                            {(entry) => <Part part={entry.part} message={entry.message} />}
                          </For>
                        </div>
                      </Show>
                      <Show when={showResponse()}>
                        <div data-slot="session-turn-summary-section">
                          <div data-slot="session-turn-summary-header">
                            <div data-slot="session-turn-summary-title-row">
                              <h3 data-slot="session-turn-summary-title">
                                {i18n.t("ui.sessionTurn.summary.response")}
                              </h3>
                              <CopyButton slot="session-turn-response-copy-wrapper" text={responseText} />
                            </div>
                          </div>
                          <div data-slot="session-turn-response">
                            <Markdown
                              data-slot="session-turn-markdown"
                              data-diffs={turn.hasDiffs() ? "" : undefined}
                              data-fade={fading() ? "" : undefined}
                              text={responseText()}
                              cacheKey={turn.response()?.id}
                            />
                          </div>
                          <div class="sr-only" aria-live="polite">
                            {responseText()}
                          </div>
                        </div>
                      </Show>
                      <Show when={turn.error() && !props.stepsExpanded}>
                        <ErrorCard text={turn.error()} />
                      </Show>
                    </>
                  }
                >
                  {(part) => <Part part={part()} message={turn.assistants()[0]} defaultOpen />}
                </Show>
              </div>
            )}
          </Show>
          {props.children}
        </div>
      </div>
    </div>
  )
}

function ErrorCard(props: { text: string }) {
  return (
    <div
      data-component="card"
      data-variant="error"
      data-slot="error-card"
      role="alert"
      class="error-card"
    >
      {props.text}
    </div>
  )
}

