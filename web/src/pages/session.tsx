// SEAM: the session page comes later (its stores, scroll spy, side panel, prompt dock). Until then
// this small host shows which session of which directory the route stands for and draws the
// conversation with `MessageTimeline`, following the bottom while the agent works.

import { createAutoScroll } from "@larkspan/ui/auto-scroll"
import { useParams } from "@solidjs/router"
import { createEffect, createMemo, createSignal, on, onCleanup } from "solid-js"
import { createStore } from "solid-js/store"
import { MessageTimeline, type TitleState } from "../components/timeline/message-timeline"
import { useLanguage } from "../context/language"
import { useSDK } from "../context/sdk"
import { useSync } from "../context/sync"
import type { UserMessage } from "../sdk"

const GESTURE_MS = 250

export default function Session() {
  const params = useParams()
  const sdk = useSDK()
  const sync = useSync()
  const language = useLanguage()

  const sessionID = () => params.id
  createEffect(
    on(sessionID, (id) => {
      if (id) void sync.session.sync(id)
    }),
  )
  const session = () => (sessionID() ? sync.session.get(sessionID()!) : undefined)
  const users = createMemo(() =>
    (sync.data.message[sessionID() ?? ""] ?? []).filter((message): message is UserMessage => message.role === "user"),
  )

  const [expanded, setExpanded] = createStore<Record<string, boolean>>({})
  const [title, setTitle] = createStore<TitleState>({
    editing: false,
    draft: "",
    saving: false,
    menuOpen: false,
    pendingRename: false,
  })
  const [scroll, setScroll] = createStore({ overflow: false, bottom: true })
  const [gestureAt, setGestureAt] = createSignal(Number.NEGATIVE_INFINITY)
  let titleInput: HTMLInputElement | undefined

  // The page always follows the bottom unless the user scrolled away or clicked into the column.
  const autoScroll = createAutoScroll({ working: () => true })
  let scroller: HTMLElement | undefined
  const measure = (element: HTMLElement) =>
    requestAnimationFrame(() => {
      const range = element.scrollHeight - element.clientHeight
      setScroll({ overflow: range > 1, bottom: range - element.scrollTop < 10 })
    })
  // Growth while paused also moves the bottom away: the jump button must learn of it.
  const growth = typeof ResizeObserver === "undefined" ? undefined : new ResizeObserver(() => scroller && measure(scroller))
  onCleanup(() => growth?.disconnect())

  async function saveTitle() {
    const id = sessionID()
    const draft = title.draft.trim()
    if (!id || !draft || draft === session()?.title) return setTitle("editing", false)
    setTitle("saving", true)
    await sdk.client.session.update({ sessionID: id, title: draft })
    setTitle({ saving: false, editing: false })
  }

  return (
    <div
      data-component="session-page"
      data-session={params.id ?? "new"}
      class="flex h-full w-full flex-col"
    >
      <div class="flex shrink-0 gap-3 px-4 py-1 text-xs text-(--text-weak)">
        <span data-slot="session-page-directory">{sdk.directory}</span>
        <span data-slot="session-page-id">{params.id ?? "new"}</span>
      </div>
      <MessageTimeline
        mobileChanges={false}
        scroll={scroll}
        onResumeScroll={() => autoScroll.resume()}
        setScrollRef={(element) => {
          scroller = element
          autoScroll.scrollRef(element)
        }}
        setContentRef={(element) => {
          growth?.disconnect()
          if (element) growth?.observe(element)
          autoScroll.contentRef(element)
        }}
        onScheduleScrollState={measure}
        onAutoScrollHandleScroll={() => autoScroll.handleScroll()}
        onAutoScrollInteraction={() => autoScroll.handleInteraction()}
        onMarkScrollGesture={() => setGestureAt(performance.now())}
        hasScrollGesture={() => performance.now() - gestureAt() < GESTURE_MS}
        isDesktop
        onScrollSpyScroll={() => undefined}
        showHeader={!!session()?.title || !!session()?.parentID}
        centered
        title={session()?.title}
        parentID={session()?.parentID}
        sessionID={sessionID()}
        titleState={title}
        titleRef={(element) => {
          titleInput = element
          queueMicrotask(() => titleInput?.select())
        }}
        openTitleEditor={() => setTitle({ editing: true, draft: session()?.title ?? "" })}
        closeTitleEditor={() => setTitle("editing", false)}
        saveTitleEditor={() => saveTitle().catch(() => setTitle("saving", false))}
        onTitleDraft={(value) => setTitle("draft", value)}
        onTitleMenuOpen={(open) => setTitle("menuOpen", open)}
        onTitlePendingRename={(value) => setTitle("pendingRename", value)}
        onNavigateParent={() => undefined}
        onArchiveSession={(id) => void sync.session.archive(id)}
        onDeleteSession={() => undefined}
        turnStart={0}
        onRenderEarlier={() => undefined}
        historyMore={sessionID() ? sync.session.history.more(sessionID()!) : false}
        historyLoading={sessionID() ? sync.session.history.loading(sessionID()!) : false}
        onLoadEarlier={() => sessionID() && void sync.session.history.loadMore(sessionID()!)}
        renderedUserMessages={users()}
        anchor={(id) => `message-${id}`}
        onRegisterMessage={() => undefined}
        onUnregisterMessage={() => undefined}
        lastUserMessageID={users().at(-1)?.id}
        expanded={expanded}
        onToggleExpanded={(id) => setExpanded(id, (value) => !value)}
        t={language.t}
      />
    </div>
  )
}
