// The rows of the sidebar's session lists: a session with its status mark, title, change bars and
// archive button (prefetching on hover and focus, previewing its prompts after a second), the
// new-session row, the loading placeholder, and the list of a session's messages.

import { DiffChanges } from "@larkspan/ui/diff-changes"
import { HoverCard } from "@larkspan/ui/hover-card"
import { Icon } from "@larkspan/ui/icon"
import { Spinner } from "@larkspan/ui/spinner"
import { Tooltip } from "@larkspan/ui/tooltip"
import { A, useLocation } from "@solidjs/router"
import { createMemo, For, Index, Match, onCleanup, Show, Switch, untrack } from "solid-js"
import { useGlobalSync } from "../../context/global-sync"
import { useLanguage } from "../../context/language"
import { useLayout } from "../../context/layout"
import { useNotification } from "../../context/notification"
import type { Message, Part, Session, UserMessage } from "../../sdk"
import { useShell } from "../layout/shell"
import { FILL_TRIGGER } from "./fill-trigger"
import { agentColor } from "./session-order"
import { useSidebarModel } from "./sidebar-model"

export const PREFETCH_HOVER_MS = 200
export const PREVIEW_HOVER_MS = 1_000

export function SessionItem(props: {
  session: Session
  slug: string
  children: Map<string, string[]>
  mobile?: boolean
}) {
  const shell = useShell()
  const model = useSidebarModel()
  const layout = useLayout()
  const sync = useGlobalSync()
  const language = useLanguage()
  const notification = useNotification()
  const location = useLocation()
  const href = () => `/${props.slug}/session/${props.session.id}`
  const active = () => location.pathname === href()
  // A row's session keeps its directory: its store is looked up once, not on every read.
  const [directoryStore] = untrack(() => sync.child(props.session.directory ?? "", { bootstrap: false }))
  const store = () => directoryStore

  const pending = (id: string) => (store().permission[id]?.length ?? 0) > 0
  const permissionPending = () => pending(props.session.id) || (props.children.get(props.session.id) ?? []).some(pending)
  const mark = createMemo(() => {
    const status = store().session_status[props.session.id]?.type
    if ((status === "busy" || status === "retry") && !permissionPending()) return "busy"
    if (permissionPending()) return "permission"
    if (notification.session.unseenHasError(props.session.id)) return "error"
    if (notification.session.unseenCount(props.session.id) > 0) return "unseen"
    return "idle"
  })
  const color = () => {
    const messages = store().message[props.session.id] ?? []
    const user = [...messages].reverse().find((message): message is UserMessage => message.role === "user")
    const agent = user?.agent ? store().agent.find((item) => item.name === user.agent) : undefined
    return agentColor(user?.agent, agent?.color) ?? "var(--icon-interactive-base)"
  }

  let prefetchTimer: ReturnType<typeof setTimeout> | undefined
  let previewTimer: ReturnType<typeof setTimeout> | undefined
  const stopTimers = () => {
    clearTimeout(prefetchTimer)
    clearTimeout(previewTimer)
  }
  onCleanup(stopTimers)
  // A row that leaves the drawn window takes its preview with it: it must not open again by
  // itself when the row comes back.
  onCleanup(() => {
    if (untrack(shell.hoveredSession) === props.session.id) shell.setHoveredSession(undefined)
  })
  const previewing = () => !props.mobile && layout.sidebar.opened()
  const onEnter = () => {
    stopTimers()
    prefetchTimer = setTimeout(() => model.prefetchSession(props.session), PREFETCH_HOVER_MS)
    if (previewing()) previewTimer = setTimeout(() => shell.setHoveredSession(props.session.id), PREVIEW_HOVER_MS)
  }
  const onLeave = () => {
    stopTimers()
    if (shell.hoveredSession() === props.session.id) shell.setHoveredSession(undefined)
  }

  const userMessages = () => (store().message[props.session.id] ?? []).filter((message) => message.role === "user")
  const label = (message: Message) => {
    const parts: Part[] = store().part[message.id] ?? []
    const text = parts.find((part) => part.type === "text" && !part.synthetic && !part.ignored)
    return text && text.type === "text" ? text.text : undefined
  }
  const selectMessage = (message: Message) => {
    if (active()) {
      history.replaceState(history.state, "", `${location.pathname}${location.search}#message-${message.id}`)
      window.dispatchEvent(new HashChangeEvent("hashchange"))
      return
    }
    layout.pendingMessage.set(`${props.slug}/${props.session.id}`, message.id)
    shell.navigateToSession(props.session)
  }

  // Rows are drawn as the list scrolls, so they are made of plain elements: the router follows a
  // click on any link by itself, and the archive button takes the kit's icon button look from its
  // data attributes (the kit's components cost several times more to make).
  const row = () => (
    <div
      data-component="session-item"
      data-session-id={props.session.id}
      data-active={active() ? "" : undefined}
      class="group/session relative flex h-8 w-full items-center rounded-md px-2 text-sm hover:bg-(--surface-raised-base-hover) data-active:bg-(--surface-raised-base-active)"
      onMouseEnter={onEnter}
      onMouseLeave={onLeave}
    >
      <a
        href={href()}
        aria-current={active() ? "page" : undefined}
        data-slot="session-link"
        class="flex min-w-0 flex-1 items-center gap-2 outline-none"
        onClick={() => shell.forgetHover()}
        onFocus={() => model.prefetchSession(props.session, "high")}
      >
        <span data-slot="session-mark" data-mark={mark()} class="flex size-4 shrink-0 items-center justify-center" style={{ color: color() }}>
          <Switch fallback={<Icon name="dash" size="small" />}>
            <Match when={mark() === "busy"}>
              <Spinner class="size-3.5" />
            </Match>
            <Match when={mark() === "permission"}>
              <span class="size-1.5 rounded-full bg-(--surface-warning-strong)" />
            </Match>
            <Match when={mark() === "error"}>
              <span class="size-1.5 rounded-full bg-(--surface-critical-strong)" />
            </Match>
            <Match when={mark() === "unseen"}>
              <span class="size-1.5 rounded-full bg-(--surface-interactive-base)" />
            </Match>
          </Switch>
        </span>
        <span
          data-slot="session-title"
          class="min-w-0 flex-1 truncate"
          classList={{ "font-medium text-(--text-strong)": active(), "text-(--text-base)": !active() }}
        >
          {props.session.title}
        </span>
        <Show when={props.session.summary}>
          {(summary) => (
            <DiffChanges changes={summary() as { additions: number; deletions: number }} class="group-hover/session:hidden group-focus-within/session:hidden" />
          )}
        </Show>
      </a>
      <button
        type="button"
        data-component="icon-button"
        data-size="small"
        data-variant="ghost"
        data-action="session-archive"
        aria-label={language.t("common.archive")}
        title={language.t("common.archive")}
        class="absolute top-1 right-1"
        classList={{ "hidden group-hover/session:flex group-focus-within/session:flex": !props.mobile }}
        onClick={(event) => {
          event.preventDefault()
          event.stopPropagation()
          void model.archiveSession(props.session)
        }}
      >
        <Icon name="archive" size="small" />
      </button>
    </div>
  )

  // The row is made once. Its preview card is mounted only while the preview is open: a card per
  // row made every row several times dearer to draw, and the sidebar draws rows as it scrolls.
  // The card opens on this row's own hover timer, so it needs no trigger of its own until then;
  // the row's element moves into the card's trigger as it is.
  const element = row()
  const previewOpen = () => shell.hoveredSession() === props.session.id

  return (
    <div data-slot="session-item-box" class={FILL_TRIGGER}>
      <Show
        when={previewing()}
        fallback={
          <Tooltip value={props.session.title} placement={props.mobile ? "bottom" : "right"} gutter={10}>
            {element}
          </Tooltip>
        }
      >
        <Show when={previewOpen()} fallback={element}>
          <HoverCard
            open
            onOpenChange={(open) => !open && shell.hoveredSession() === props.session.id && shell.setHoveredSession(undefined)}
            placement="right-start"
            gutter={16}
            shift={-2}
            closeDelay={0}
            openDelay={PREVIEW_HOVER_MS}
            mount={shell.sidebarScroller()?.closest("[data-component=sidebar-nav-desktop]") ?? undefined}
            trigger={element}
          >
            <Show
              when={store().message[props.session.id]}
              fallback={<div class="p-2 text-xs opacity-70">{language.t("session.messages.loading")}</div>}
            >
              <div class="max-h-72 w-60 overflow-y-auto">
                <MessageNav messages={userMessages()} onMessageSelect={selectMessage} getLabel={label} />
              </div>
            </Show>
          </HoverCard>
        </Show>
      </Show>
    </div>
  )
}

export function NewSessionItem(props: { slug: string; mobile?: boolean }) {
  const shell = useShell()
  const layout = useLayout()
  const language = useLanguage()
  const location = useLocation()
  const href = () => `/${props.slug}/session`
  const row = () => (
    <A
      href={href()}
      end
      data-component="new-session-item"
      data-active={location.pathname === href() ? "" : undefined}
      class="flex h-8 w-full items-center gap-2 rounded-md px-2 text-sm text-(--text-weak) hover:bg-(--surface-raised-base-hover) data-active:bg-(--surface-raised-base-active)"
      onClick={() => shell.forgetHover()}
    >
      <Icon name="plus-small" size="small" />
      <span>{language.t("command.session.new")}</span>
    </A>
  )
  return (
    <div class={FILL_TRIGGER}>
      <Show when={props.mobile || !layout.sidebar.opened()} fallback={row()}>
        <Tooltip value={language.t("command.session.new")} placement={props.mobile ? "bottom" : "right"} gutter={10}>
          {row()}
        </Tooltip>
      </Show>
    </div>
  )
}

export function SessionSkeleton(props: { count?: number }) {
  return (
    <div data-component="session-skeleton" class="flex flex-col gap-1">
      <Index each={Array.from({ length: props.count ?? 4 })}>
        {() => <div class="h-8 animate-pulse rounded-md bg-(--surface-raised-base)" />}
      </Index>
    </div>
  )
}

export function MessageNav(props: {
  messages: Message[]
  current?: Message
  onMessageSelect: (message: Message) => void
  getLabel?: (message: Message) => string | undefined
}) {
  const language = useLanguage()
  return (
    <ul data-component="message-nav" data-size="normal" class="flex flex-col gap-0.5 p-1">
      <For each={props.messages}>
        {(message) => {
          const summary = () => (message.role === "user" ? message.summary : undefined)
          const title = () => props.getLabel?.(message) ?? summary()?.title ?? language.t("ui.messageNav.newMessage")
          return (
            <li>
              <button
                type="button"
                data-slot="message-nav-item"
                data-active={props.current?.id === message.id ? "" : undefined}
                class="flex w-full items-center gap-2 rounded px-2 py-1 text-left text-xs hover:bg-(--surface-raised-base-hover) data-active:font-medium"
                onClick={() => props.onMessageSelect(message)}
              >
                <DiffChanges changes={summary()?.diffs} variant="bars" />
                <span class="min-w-0 flex-1 truncate">{title()}</span>
              </button>
            </li>
          )
        }}
      </For>
    </ul>
  )
}
