// The session page: one chat session of a project directory (or, without a session id, the
// new-session view), with the prompt dock, the side panel and the terminal panel around it. The
// page stays mounted while the user moves between sessions of the directory; what belongs to one
// session starts anew when the session key changes.

import { useDialog } from "@larkspan/ui/dialog"
import { ResizeHandle } from "@larkspan/ui/resize-handle"
import { showToast } from "@larkspan/ui/toast"
import { useNavigate, useParams } from "@solidjs/router"
import { batch, createEffect, createMemo, createSignal, on, onCleanup, Show, untrack } from "solid-js"
import { afterPaint } from "../components/layout/after-paint"
import { TerminalPanel } from "../components/terminal/terminal-panel"
import { MessageTimeline } from "../components/timeline/message-timeline"
import { useCommand } from "../context/command"
import type { SelectedLineRange } from "@larkspan/ui/code"
import { useComments } from "../context/comments"
import { useFile } from "../context/file"
import { useLanguage } from "../context/language"
import { useLayout } from "../context/layout"
import { useLocal } from "../context/local"
import { useSDK } from "../context/sdk"
import { usePrompt } from "../context/prompt"
import { useTerminal } from "../context/terminal"
import { useSync } from "../context/sync"
import type { UserMessage } from "../sdk"
import { createSessionActions } from "./session/actions"
import { SessionActionsContext } from "./session/actions-context"
import { useSessionCommands } from "./session/commands"
import { DialogDeleteSession } from "./session/delete-dialog"
import { createSessionDerived } from "./session/derived"
import { sessionHandoff, setSessionHandoff, setTerminalHandoff, terminalHandoff } from "./session/handoff"
import { redirectKeydown } from "./session/keydown"
import { NewSessionView } from "../components/session/new-session-view"
import { ReviewContent } from "../components/session/review-content"
import { SessionHeader } from "../components/session/session-header"
import { SessionMobileTabs } from "../components/session/session-mobile-tabs"
import { SessionSidePanel } from "../components/session/session-side-panel"
import { createSidePanelState } from "../components/session/side-panel-state"
import { DialogSelectFile } from "../components/dialog-select-file/dialog-select-file"
import { SessionPromptDock } from "../components/prompt-dock"
import { previewOfLines, type PromptSelection, promptPreviewText, selectionFromLines } from "./session/selection"
import { createPageStores } from "./session/stores"
import { getTabReorderIndex, planTabHandoff } from "./session/tab-handoff"
import { createSessionScroll } from "./session/session-scroll"
import { createTerminalCoordination, terminalTabLabel } from "./session/terminal"

const SESSION_MIN_WIDTH = 450

/** Whether the window is at least 768 pixels wide, following resizes. */
function createIsDesktop() {
  const query = typeof window.matchMedia === "function" ? window.matchMedia("(min-width: 768px)") : undefined
  const [matches, setMatches] = createSignal(query?.matches ?? true)
  if (query) {
    const onChange = (event: MediaQueryListEvent) => setMatches(event.matches)
    query.addEventListener("change", onChange)
    onCleanup(() => query.removeEventListener("change", onChange))
  }
  return matches
}

export default function Page() {
  const params = useParams()
  const navigate = useNavigate()
  const layout = useLayout()
  const sync = useSync()
  const sdk = useSDK()
  const language = useLanguage()
  const dialog = useDialog()
  const terminal = useTerminal()
  const command = useCommand()
  const file = useFile()
  const prompt = usePrompt()
  const comments = useComments()
  const local = useLocal()
  const t = language.t

  const directoryKey = () => params.dir ?? ""
  const sessionKey = createMemo(() => (params.id ? `${directoryKey()}/${params.id}` : directoryKey()))
  const tabs = layout.tabs(sessionKey)
  const directoryTabs = layout.tabs(directoryKey)
  const view = layout.view(sessionKey)
  const stores = createPageStores()
  const { page, setPage, title, setTitle, view: state, setView } = stores
  const isDesktop = createIsDesktop()

  createEffect(on(sessionKey, () => stores.resetForSession(), { defer: true }))

  const info = createMemo(() => (params.id ? sync.session.get(params.id) : undefined))
  const derived = createSessionDerived({
    data: () => sync.data,
    info,
    project: () => sync.project,
    sessionID: () => params.id,
    messageId: () => state.messageId,
    isDesktop,
    reviewPanelOpened: view.reviewPanel.opened,
    fileTreeOpened: layout.fileTree.opened,
  })

  // --- session actions ---

  let titleInput: HTMLInputElement | undefined
  const sessionHref = (id: string | undefined) => (id ? `/${directoryKey()}/session/${id}` : `/${directoryKey()}/session`)
  const actions = createSessionActions({
    client: () => sdk.client,
    data: () => sync.data,
    set: () => sync.set,
    stores,
    sessionID: () => params.id,
    permissionRequest: derived.permissionRequest,
    navigateTo: (id) => navigate(sessionHref(id)),
    t,
    toast: (options) => void showToast(options),
    focusTitle() {
      titleInput?.focus()
      titleInput?.select()
    },
  })

  function showDeleteDialog(sessionID: string) {
    dialog.show(() => (
      <SessionActionsContext.Provider value={actions}>
        <DialogDeleteSession sessionID={sessionID} />
      </SessionActionsContext.Provider>
    ))
  }

  // --- following the newest turn ---

  createEffect(
    on(derived.lastUserMessageID, (id) => {
      if (!id) return
      const message = untrack(derived.lastUserMessage)
      if (message?.agent) local.agent.set(message.agent)
      if (message?.model) local.model.set(message.model)
    }),
  )

  createEffect(
    on([derived.lastUserMessageID, () => derived.status().type], ([id, status]) => {
      if (id) setView("expanded", id, status !== "idle")
    }),
  )

  createEffect(
    on(
      derived.lastUserMessageID,
      (id, previous) => {
        if (id && previous && id > previous) setView("messageId", undefined)
      },
      { defer: true },
    ),
  )

  createEffect(
    on([() => sdk.directory, () => params.id], ([, id]) => {
      if (!id) return
      const load = () => void sync.session.sync(id).catch((error: unknown) => console.error("Failed to load the session", error))
      // A session whose messages are already here (prefetched) is shown from them; bringing them
      // up to date waits until that frame is painted.
      if (untrack(() => sync.data.message[id]) === undefined) load()
      else onCleanup(afterPaint(load))
    }),
  )

  // --- moving the new-session view's tabs to the session its prompt created ---

  createEffect(
    on(
      () => params.id,
      (id, previous) => {
        if (!id || previous !== undefined) return
        const plan = planTabHandoff({
          record: layout.handoff.tabs(),
          now: Date.now(),
          dir: directoryKey(),
          id,
          from: directoryTabs.tabs(),
          to: tabs.tabs(),
          normalizeTab: (tab) => {
            const path = file.pathFromTab(tab)
            return path === undefined ? tab : file.tab(path)
          },
        })
        batch(() => {
          if (plan.clear) layout.handoff.clearTabs()
          if (!plan.move) return
          tabs.setAll(plan.move.all)
          tabs.setActive(plan.move.active)
          directoryTabs.setAll([])
          directoryTabs.setActive(undefined)
        })
      },
      { defer: true },
    ),
  )

  // --- the terminal panel ---

  const terminalOpen = () => isDesktop() && view.terminal.opened()
  const terminalDrag = createTerminalCoordination({
    terminal,
    stores,
    opened: view.terminal.opened,
    close: view.terminal.close,
  })
  const terminalLabel = (record: { title: string; titleNumber?: number }) => terminalTabLabel(record, t)

  // --- writes to the handoff cache ---

  createEffect(() => {
    if (!prompt.ready()) return
    setSessionHandoff(untrack(sessionKey), { prompt: promptPreviewText(prompt.current()) })
  })

  createEffect(() => {
    if (!terminal.ready()) return
    language.locale()
    setTerminalHandoff(untrack(directoryKey), terminal.all().map(terminalLabel))
  })

  createEffect(() => {
    if (!file.ready()) return
    const files: Record<string, SelectedLineRange | null> = {}
    for (const tab of tabs.all()) {
      const path = file.pathFromTab(tab)
      if (path !== undefined) files[path] = file.selectedLines(path) ?? null
    }
    setSessionHandoff(untrack(sessionKey), { files })
  })

  // --- the prompt and its context ---

  let promptInput: HTMLDivElement | undefined
  const focusInput = () => promptInput?.focus()

  function selectionPreview(path: string, range: { startLine: number; endLine: number }) {
    return previewOfLines(file.get(path)?.content?.content, range)
  }

  function addSelectionToContext(path: string, selection: PromptSelection) {
    prompt.context.add({ type: "file", path, selection, preview: selectionPreview(path, selection) })
  }

  function addCommentToContext(input: {
    file: string
    selection: SelectedLineRange
    comment: string
    preview?: string
    origin: "review" | "file"
  }) {
    const selection = selectionFromLines(input.selection)
    const preview = input.preview ?? selectionPreview(input.file, selection)
    const saved = comments.add({ file: input.file, selection: input.selection, comment: input.comment })
    prompt.context.add({
      type: "file",
      path: input.file,
      selection,
      comment: input.comment,
      commentID: saved.id,
      commentOrigin: input.origin,
      preview,
    })
  }

  // --- keys typed with nothing focused go to the prompt ---

  const onKeyDown = (event: KeyboardEvent) =>
    redirectKeydown(event, {
      dialogOpen: () => dialog.active() !== undefined,
      terminalOpen,
      blocked: derived.blocked,
      markScrollGesture: () => scrolling.markScrollGesture(),
      focusInput,
    })
  document.addEventListener("keydown", onKeyDown)
  onCleanup(() => document.removeEventListener("keydown", onKeyDown))

  // --- scrolling ---

  const scrolling = createSessionScroll({
    stores,
    sessionKey,
    sessionID: () => params.id,
    messagesReady: derived.messagesReady,
    visibleUserMessages: derived.visibleUserMessages,
    activeMessage: derived.activeMessage,
    consumePendingMessage: (key) => layout.pendingMessage.consume(key),
  })

  // --- the side panel: its tabs, the file tree's mode, the diffs and the tree ---

  const panel = createSidePanelState({
    layout,
    tabs,
    view,
    file,
    sessionID: () => params.id,
    directory: () => sdk.directory,
    storedDiffs: () => (params.id ? sync.data.session_diff[params.id] : undefined),
    storeLoading: () => sync.status === "loading",
    requestDiff: (id) => sync.session.diff(id),
    diffs: derived.diffs,
    hasReview: derived.hasReview,
    isDesktop,
    mobileChanges: () => state.mobileTab === "changes",
  })

  const reviewContent = (variant: "desktop" | "mobile") => (
    <ReviewContent
      variant={variant}
      sessionID={params.id}
      changes={state.changes}
      onChangesChange={(mode) => setView("changes", mode)}
      turnDiffs={derived.lastUserMessage()?.summary?.diffs ?? []}
      sessionDiffs={derived.diffs()}
      hasReview={derived.hasReview()}
      diffsReady={panel.diffsReady()}
      view={view}
      diffStyle={layout.review.diffStyle()}
      onDiffStyleChange={layout.review.setDiffStyle}
      comments={comments}
      onLineComment={(input) => addCommentToContext({ ...input, origin: "review" })}
      onViewFile={panel.openReviewFile}
      promptHeight={state.promptHeight}
      t={t}
    />
  )

  // --- tabs dragged in the side panel ---

  const fileTabDrag = {
    onDragStart: (id: string) => setView("activeDraggable", id),
    onDragOver(dragged: string, over: string) {
      const index = getTabReorderIndex(tabs.all(), dragged, over)
      if (index !== undefined) tabs.move(dragged, index)
    },
    onDragEnd: () => setView("activeDraggable", undefined),
  }

  useSessionCommands({
    params,
    navigate,
    tabs,
    view,
    info,
    status: derived.status,
    userMessages: derived.userMessages,
    visibleUserMessages: derived.visibleUserMessages,
    activeMessage: derived.activeMessage,
    showAllFiles() {
      if (layout.fileTree.tab() === "changes") layout.fileTree.setTab("all")
    },
    navigateMessageByOffset: scrolling.navigateMessageByOffset,
    setExpanded: (id, value) =>
      setView("expanded", id, (old) => (typeof value === "function" ? value(old ?? false) : value)),
    setActiveMessage: (message: UserMessage | undefined) => setView("messageId", message?.id),
    addSelectionToContext,
    focusInput,
    toggleFileTree: () => layout.fileTree.toggle(),
  })

  // --- layout ---

  const columnWidth = () => {
    if (!derived.sidePanelShown()) return undefined
    if (derived.reviewOpen()) return `${layout.session.width()}px`
    if (derived.fileTreeShown()) return `calc(100% - ${layout.fileTree.width()}px)`
    return "100%"
  }

  return (
    <div data-component="session-page" data-session={params.id ?? "new"} class="flex h-full w-full flex-col">
      <SessionHeader />
      <div data-slot="session-page-row" class="flex min-h-0 flex-1 flex-col md:flex-row-reverse">
        <SessionMobileTabs
          open={!isDesktop() && params.id !== undefined}
          value={state.mobileTab}
          hasReview={derived.hasReview()}
          reviewCount={derived.reviewCount()}
          onSession={() => setView("mobileTab", "session")}
          onChanges={() => setView("mobileTab", "changes")}
          t={t}
        />
        <div
          data-slot="session-column"
          class="relative flex min-h-0 min-w-0 flex-1 flex-col"
          classList={{ "md:flex-none": derived.sidePanelShown() }}
          style={{
            width: columnWidth(),
            "--prompt-height": state.promptHeight > 0 ? `${state.promptHeight}px` : undefined,
          }}
        >
          <div data-slot="session-content" class="flex min-h-0 flex-1 flex-col overflow-hidden">
            <Show when={params.id} fallback={<NewSessionView worktree={derived.newSessionWorktree()} />}>
              {(id) => (
                <Show when={derived.activeMessage()}>
                  <MessageTimeline
                    mobileChanges={!isDesktop() && state.mobileTab === "changes"}
                    mobileFallback={reviewContent("mobile")}
                    scroll={scrolling.timeline.scroll}
                    onResumeScroll={scrolling.timeline.onResumeScroll}
                    setScrollRef={scrolling.timeline.setScrollRef}
                    setContentRef={scrolling.timeline.setContentRef}
                    onScheduleScrollState={scrolling.timeline.onScheduleScrollState}
                    onAutoScrollHandleScroll={scrolling.timeline.onAutoScrollHandleScroll}
                    onAutoScrollInteraction={scrolling.timeline.onAutoScrollInteraction}
                    onMarkScrollGesture={scrolling.timeline.onMarkScrollGesture}
                    hasScrollGesture={scrolling.timeline.hasScrollGesture}
                    isDesktop={isDesktop()}
                    onScrollSpyScroll={scrolling.timeline.onScrollSpyScroll}
                    showHeader={Boolean(info()?.title || info()?.parentID)}
                    centered={derived.centered()}
                    title={info()?.title}
                    parentID={info()?.parentID}
                    sessionID={id()}
                    titleState={title}
                    titleRef={(element) => (titleInput = element)}
                    openTitleEditor={actions.openTitleEditor}
                    closeTitleEditor={actions.closeTitleEditor}
                    saveTitleEditor={() => void actions.saveTitleEditor()}
                    onTitleDraft={(value) => setTitle("draft", value)}
                    onTitleMenuOpen={(open) => setTitle("menuOpen", open)}
                    onTitlePendingRename={(value) => setTitle("pendingRename", value)}
                    onNavigateParent={() => {
                      const parent = info()?.parentID
                      if (parent) navigate(sessionHref(parent))
                    }}
                    onArchiveSession={(sessionID) => void actions.archiveSession(sessionID)}
                    onDeleteSession={showDeleteDialog}
                    turnStart={scrolling.timeline.turnStart}
                    onRenderEarlier={scrolling.timeline.onRenderEarlier}
                    historyMore={sync.session.history.more(id())}
                    historyLoading={sync.session.history.loading(id())}
                    onLoadEarlier={() => {
                      scrolling.timeline.onRenderEarlier()
                      void sync.session.history
                        .loadMore(id())
                        .catch((error: unknown) => console.error("Failed to load earlier messages", error))
                    }}
                    renderedUserMessages={scrolling.timeline.renderedUserMessages}
                    anchor={scrolling.timeline.anchor}
                    onRegisterMessage={scrolling.timeline.onRegisterMessage}
                    onUnregisterMessage={scrolling.timeline.onUnregisterMessage}
                    lastUserMessageID={derived.lastUserMessageID()}
                    expanded={state.expanded}
                    onToggleExpanded={(messageID) => setView("expanded", messageID, (old) => !old)}
                    t={t}
                  />
                </Show>
              )}
            </Show>
          </div>
          <SessionPromptDock
            centered={derived.centered()}
            questionRequest={derived.questionRequest()}
            permissionRequest={derived.permissionRequest()}
            blocked={derived.blocked()}
            promptReady={prompt.ready()}
            handoffPrompt={sessionHandoff(sessionKey()).prompt}
            responding={page.responding}
            onDecide={(response) => void actions.decide(response)}
            inputRef={(element) => (promptInput = element)}
            onSubmit={() => {
              comments.clear()
              scrolling.resumeScroll()
            }}
            setPromptDockRef={scrolling.setPromptDockRef}
            t={t}
          />
          <Show when={derived.reviewOpen()}>
            {/* The side panel lies to the column's left (the row is reversed), so the handle
                sits on the column's left edge. */}
            <ResizeHandle
              direction="horizontal"
              edge="start"
              size={layout.session.width()}
              min={SESSION_MIN_WIDTH}
              max={window.innerWidth * 0.45}
              onResize={(width) => layout.session.resize(width)}
            />
          </Show>
        </div>
        <SessionSidePanel
          open={derived.sidePanelShown()}
          reviewOpen={derived.reviewOpen()}
          language={language}
          layout={layout}
          command={command}
          openFilePalette={(onOpenFile) =>
            dialog.show(() => <DialogSelectFile mode="files" onOpenFile={() => onOpenFile()} />)
          }
          file={file}
          comments={comments}
          providers={() => sync.data.provider.all}
          hasReview={derived.hasReview()}
          reviewCount={derived.reviewCount()}
          reviewTab={panel.reviewTab()}
          contextOpen={panel.contextOpen()}
          openedTabs={panel.openedTabs()}
          activeTab={panel.activeTab()}
          activeFileTab={panel.activeFileTab()}
          tabs={tabs}
          openTab={panel.openTab}
          closeTab={panel.closeTab}
          showAllFiles={panel.showAllFiles}
          reviewPanel={() => reviewContent("desktop")}
          messages={derived.messages}
          visibleUserMessages={derived.visibleUserMessages}
          view={view}
          info={info}
          sessionID={params.id}
          handoffFiles={() => sessionHandoff(sessionKey()).files}
          addCommentToContext={addCommentToContext}
          activeDraggable={state.activeDraggable}
          onDragStart={fileTabDrag.onDragStart}
          onDragOver={fileTabDrag.onDragOver}
          onDragEnd={fileTabDrag.onDragEnd}
          fileTreeTab={panel.fileTreeTab()}
          diffFiles={panel.diffFiles()}
          kinds={panel.kinds()}
        />
      </div>
      <TerminalPanel
        open={terminalOpen()}
        height={layout.terminal.height()}
        resize={layout.terminal.resize}
        close={view.terminal.close}
        terminal={terminal}
        language={language}
        command={{ keybind: (id) => command.keybind(id) }}
        handoff={terminalHandoff(directoryKey())}
        activeTerminalDraggable={state.activeTerminalDraggable}
        onTerminalDragStart={terminalDrag.onDragStart}
        onTerminalDragOver={terminalDrag.onDragOver}
        onTerminalDragEnd={terminalDrag.onDragEnd}
        onCloseTab={terminalDrag.onCloseTab}
      />
    </div>
  )
}
