// `SessionContextTab`: how full the model's context window is and what fills it, the system
// prompt, and every message of the session as raw JSON.

import { Accordion } from "@larkspan/ui/accordion"
import { CodeComponent } from "@larkspan/ui/code/context"
import { Icon } from "@larkspan/ui/icon"
import { Markdown } from "@larkspan/ui/markdown"
import { checksum } from "@larkspan/ui/text"
import { type Accessor, createMemo, createSignal, For, on, onCleanup, Show, createEffect } from "solid-js"
import type { LanguageValue } from "../../context/language"
import type { LayoutValue } from "../../context/layout"
import { useSync } from "../../context/sync"
import type { Message, Session, UserMessage } from "../../sdk"
import { formatCost, formatNumber, formatShare, formatTime, MISSING } from "./context-format"
import {
  type BreakdownPart,
  characterCounts,
  contextBreakdown,
  getSessionContextMetrics,
  type MetricsMessage,
  type MetricsProvider,
  SEGMENT_COLORS,
} from "./context-metrics"

export interface SessionContextTabProps {
  messages: Accessor<Message[]>
  visibleUserMessages: Accessor<UserMessage[]>
  view: ReturnType<LayoutValue["view"]>
  info: Accessor<Session | undefined>
  sessionID: string | undefined
  providers: Accessor<readonly MetricsProvider[]>
  language: LanguageValue
}

const PANE = "context"

export function SessionContextTab(props: SessionContextTabProps) {
  const sync = useSync()
  const t = (key: string) => props.language.t(key)
  const locale = () => props.language.locale()
  const messages = () => props.messages() as unknown as MetricsMessage[]
  const metrics = createMemo(() => getSessionContextMetrics(messages(), props.providers()))
  const context = () => metrics().context
  const parts = (id: string) => (sync.data.part[id] ?? []) as unknown as BreakdownPart[]

  const systemPrompt = createMemo(() => {
    const message = props.visibleUserMessages().findLast((item) => typeof item.system === "string" && item.system.trim())
    return message?.system?.trim() || undefined
  })

  const breakdown = createMemo(
    on(
      [() => context()?.message.id, () => context()?.input, () => messages().length, systemPrompt],
      ([, input]) => {
        if (!input) return undefined
        const counts = characterCounts({ systemPrompt: systemPrompt(), messages: messages(), parts })
        return contextBreakdown(input, counts, (share) => formatShare(share, locale()))
      },
    ),
  )

  const count = (role: string) => messages().filter((message) => message.role === role).length
  const number = (value: number | null | undefined) => formatNumber(value, locale())
  const stats = () => {
    const c = context()
    return [
      ["context.stats.session", props.info()?.title || props.sessionID || MISSING],
      ["context.stats.messages", number(messages().length)],
      ["context.stats.provider", c?.providerLabel || MISSING],
      ["context.stats.model", c?.modelLabel || MISSING],
      ["context.stats.limit", number(c?.limit)],
      ["context.stats.totalTokens", number(c?.total)],
      ["context.stats.usage", c && c.usage !== null ? `${number(c.usage)}%` : MISSING],
      ["context.stats.inputTokens", number(c?.input)],
      ["context.stats.outputTokens", number(c?.output)],
      ["context.stats.reasoningTokens", number(c?.reasoning)],
      ["context.stats.cacheTokens", c ? `${number(c.cacheRead)} / ${number(c.cacheWrite)}` : MISSING],
      ["context.stats.userMessages", number(count("user"))],
      ["context.stats.assistantMessages", number(count("assistant"))],
      ["context.stats.totalCost", formatCost(metrics().totalCost, locale())],
      ["context.stats.sessionCreated", formatTime(props.info()?.time?.created, locale())],
      ["context.stats.lastActivity", formatTime(c?.message.time?.created, locale())],
    ] as const
  }

  // --- the scroll position, kept in the session's view ---

  let scroller: HTMLDivElement | undefined
  const frames = new Set<number>()
  const nextFrame = (run: () => void) => {
    const id = requestAnimationFrame(() => {
      frames.delete(id)
      run()
    })
    frames.add(id)
  }
  onCleanup(() => {
    for (const id of frames) cancelAnimationFrame(id)
  })
  const restore = () => {
    const position = props.view.scroll(PANE)
    if (!scroller || !position) return
    if (scroller.scrollTop !== position.y) scroller.scrollTop = position.y
    if (scroller.scrollLeft !== position.x) scroller.scrollLeft = position.x
  }
  let saving = false
  const save = () => {
    if (saving) return
    saving = true
    nextFrame(() => {
      saving = false
      if (scroller) props.view.setScroll(PANE, { x: scroller.scrollLeft, y: scroller.scrollTop })
    })
  }
  createEffect(on(() => messages().length, () => nextFrame(restore), { defer: true }))

  return (
    <div
      ref={(element) => {
        scroller = element
        nextFrame(restore)
      }}
      data-component="session-context-tab"
      class="@container h-full overflow-auto px-6 py-4"
      onScroll={save}
    >
      <dl data-slot="context-stats" class="grid grid-cols-1 gap-x-6 gap-y-2 text-sm @[32rem]:grid-cols-2">
        <For each={stats()}>
          {([key, value]) => (
            <div data-slot="context-stat" data-key={key} class="flex min-w-0 justify-between gap-3">
              <dt class="text-(--text-weak)">{t(key)}</dt>
              <dd class="truncate text-right font-medium">{value}</dd>
            </div>
          )}
        </For>
      </dl>

      <Show when={breakdown()}>
        {(segments) => (
          <section data-slot="context-breakdown" class="mt-6 flex flex-col gap-2">
            <h3 class="text-sm font-medium">{t("context.breakdown.title")}</h3>
            <div class="flex h-1.5 w-full overflow-hidden rounded-full bg-(--surface-raised-base)">
              <For each={segments()}>
                {(segment) => (
                  <div
                    data-segment={segment.key}
                    style={{ width: `${segment.share}%`, background: `var(${SEGMENT_COLORS[segment.key]})` }}
                  />
                )}
              </For>
            </div>
            <ul class="flex flex-wrap gap-x-4 gap-y-1 text-xs">
              <For each={segments()}>
                {(segment) => (
                  <li class="flex items-center gap-1.5">
                    <span class="size-2 rounded-sm" style={{ background: `var(${SEGMENT_COLORS[segment.key]})` }} />
                    <span>{t(`context.breakdown.${segment.key}`)}</span>
                    <span class="text-(--text-weak)">{segment.label}</span>
                  </li>
                )}
              </For>
            </ul>
            <p class="hidden">{t("context.breakdown.note")}</p>
          </section>
        )}
      </Show>

      <Show when={systemPrompt()}>
        {(prompt) => (
          <section data-slot="context-system-prompt" class="mt-6 flex flex-col gap-2">
            <h3 class="text-sm font-medium">{t("context.systemPrompt.title")}</h3>
            <div class="rounded-md border border-(--border-weak-base) p-3">
              <Markdown text={prompt()} />
            </div>
          </section>
        )}
      </Show>

      <section data-slot="context-raw-messages" class="mt-6 flex flex-col gap-2">
        <h3 class="text-sm font-medium">{t("context.rawMessages.title")}</h3>
        <Accordion multiple>
          <For each={props.messages()}>
            {(message) => <RawMessage message={message} parts={parts(message.id)} locale={locale()} onRendered={() => nextFrame(restore)} />}
          </For>
        </Accordion>
      </section>
    </div>
  )
}

function RawMessage(props: { message: Message; parts: readonly unknown[]; locale: string; onRendered: () => void }) {
  const Code = CodeComponent.use()
  const [opened, setOpened] = createSignal(false)
  const text = createMemo(() => (opened() ? JSON.stringify({ message: props.message, parts: props.parts }, null, 2) : ""))
  return (
    <Accordion.Item value={props.message.id} data-slot="context-raw-message">
      <Accordion.Header class="sticky top-0 z-10 bg-(--background-stronger)">
        <Accordion.Trigger
          class="flex w-full items-center gap-2 py-1.5 text-left text-xs"
          onClick={() => setOpened(true)}
        >
          <span class="font-medium">{props.message.role}</span>
          <span class="text-(--text-weak)">•</span>
          <span class="min-w-0 flex-1 truncate text-(--text-weak)">{props.message.id}</span>
          <span class="text-(--text-weak)">{formatTime(props.message.time?.created, props.locale)}</span>
          <Icon name="chevron-down" size="small" />
        </Accordion.Trigger>
      </Accordion.Header>
      <Accordion.Content>
        <Code
          file={{ name: `${props.message.role}-${props.message.id}.json`, contents: text(), cacheKey: checksum(text()) }}
          overflow="wrap"
          class="select-text"
          onRendered={props.onRendered}
        />
      </Accordion.Content>
    </Accordion.Item>
  )
}
