// `SessionSidePanel`: beside the session column, the tab area (review, context, the opened files)
// and the project's file tree with the changed files marked.

import { CodeComponent } from "@larkspan/ui/code/context"
import type { SelectedLineRange } from "@larkspan/ui/code/types"
import { IconButton } from "@larkspan/ui/icon-button"
import { ResizeHandle } from "@larkspan/ui/resize-handle"
import { Tabs } from "@larkspan/ui/tabs"
import { TooltipKeybind } from "@larkspan/ui/tooltip"
import {
  closestCenter,
  DragDropProvider,
  DragDropSensors,
  type DragEvent,
  DragOverlay,
  SortableProvider,
  type Transformer,
  useDragDropContext,
} from "@thisbeyond/solid-dnd"
import { type Accessor, For, type JSX, onCleanup, Show } from "solid-js"
import type { CommentsValue } from "../../context/comments"
import type { FileValue } from "../../context/file"
import type { LanguageValue } from "../../context/language"
import type { LayoutValue } from "../../context/layout"
import type { FileNode, Message, Session, UserMessage } from "../../sdk"
import { FileTabContent } from "../file-tabs/file-tab-content"
import { FileTree } from "../file-tree"
import type { ChangeKind } from "../file-tree/tree-model"
import { EmptyState } from "./empty-state"
import { createFileTabListSync } from "./file-tab-list-sync"
import { FileVisual } from "./file-visual"
import { SessionContextTab } from "./session-context-tab"
import { SortableTab } from "./sortable-tab"
import { StickyAddButton } from "./sticky-add-button"
import { CONTEXT, EMPTY, REVIEW } from "./tab-model"

export const FILE_TREE_MIN = 200
export const FILE_TREE_MAX = 480
export const FILE_TREE_COLLAPSE = 160

export interface SessionSidePanelProps {
  open: boolean
  reviewOpen: boolean
  language: LanguageValue
  layout: LayoutValue
  command: { keybind(id: string): string }
  /** Opens the file palette in files mode; `onOpenFile` runs when a file is chosen. */
  openFilePalette: (onOpenFile: () => void) => void
  file: FileValue
  comments: CommentsValue
  providers: Accessor<readonly { id: string; name: string; models: Record<string, { name?: string; limit?: { context?: number } }> }[]>
  hasReview: boolean
  reviewCount: number
  reviewTab: boolean
  contextOpen: boolean
  openedTabs: readonly string[]
  activeTab: string
  activeFileTab: string | undefined
  tabs: ReturnType<LayoutValue["tabs"]>
  openTab: (tab: string) => void
  closeTab: (tab: string) => void
  showAllFiles: () => void
  reviewPanel: () => JSX.Element
  messages: Accessor<Message[]>
  visibleUserMessages: Accessor<UserMessage[]>
  view: ReturnType<LayoutValue["view"]>
  info: Accessor<Session | undefined>
  sessionID: string | undefined
  handoffFiles: Accessor<Record<string, SelectedLineRange | null> | undefined>
  addCommentToContext: (input: { file: string; selection: SelectedLineRange; comment: string; origin: "file" }) => void
  activeDraggable: string | undefined
  onDragStart: (id: string) => void
  onDragEnd: () => void
  onDragOver: (dragged: string, over: string) => void
  fileTreeTab: "changes" | "all"
  diffFiles: readonly string[]
  kinds: ReadonlyMap<string, ChangeKind>
}

export function SessionSidePanel(props: SessionSidePanelProps) {
  const t = (key: string, params?: Record<string, string | number>) => props.language.t(key, params)
  const treeOpen = () => props.layout.fileTree.opened()
  const reviewAlone = () => treeOpen() && props.fileTreeTab === "changes"

  return (
    <Show when={props.open}>
      <aside
        id="review-panel"
        aria-label={t("session.panel.reviewAndFiles")}
        data-component="session-side-panel"
        class="flex min-h-0 min-w-0 flex-row-reverse"
        classList={{ "flex-1": props.reviewOpen, "shrink-0": !props.reviewOpen }}
      >
        <Show when={props.reviewOpen}>
          <div data-slot="session-side-panel-tabs" class="flex min-h-0 min-w-0 flex-1 flex-col">
            <Show when={!reviewAlone()} fallback={props.reviewPanel()}>
              <TabArea props={props} t={t} />
            </Show>
          </div>
        </Show>
        <Show when={treeOpen()}>
          <div
            id="file-tree-panel"
            data-slot="session-side-panel-tree"
            class="relative flex h-full shrink-0 flex-col"
            classList={{ "border-r border-(--border-weak-base)": props.reviewOpen }}
            style={{ width: `${props.layout.fileTree.width()}px` }}
          >
            <h2 class="px-3 pt-3 pb-1 text-xs font-medium text-(--text-weak)">{t("session.files.all")}</h2>
            <div class="min-h-0 flex-1 overflow-auto px-1 pb-4">
              <FileTree
                path=""
                modified={props.diffFiles}
                kinds={props.kinds}
                onFileClick={(node: FileNode) => props.openTab(props.file.tab(node.path))}
              />
            </div>
            <ResizeHandle
              direction="horizontal"
              edge="start"
              size={props.layout.fileTree.width()}
              min={FILE_TREE_MIN}
              max={FILE_TREE_MAX}
              collapseThreshold={FILE_TREE_COLLAPSE}
              onResize={(width) => props.layout.fileTree.resize(width)}
              onCollapse={() => props.layout.fileTree.close()}
            />
          </div>
        </Show>
      </aside>
    </Show>
  )
}

// Drags move only sideways along the strip.
const horizontalOnly: Transformer = { id: "horizontal-only", order: 100, callback: (transform) => ({ ...transform, y: 0 }) }

function HoldToAxis() {
  const [, { onDragStart, onDragEnd, addTransformer, removeTransformer }] = useDragDropContext()!
  onDragStart(({ draggable }) => addTransformer("draggables", draggable.id, horizontalOnly))
  onDragEnd(({ draggable }) => removeTransformer("draggables", draggable.id, horizontalOnly.id))
  return null
}

function TabArea(input: { props: SessionSidePanelProps; t: (key: string, params?: Record<string, string | number>) => string }) {
  const props = input.props
  const t = input.t
  const pathOf = (tab: string) => props.file.pathFromTab(tab) ?? tab

  const over = (event: DragEvent) => {
    if (event.draggable && event.droppable) props.onDragOver(String(event.draggable.id), String(event.droppable.id))
  }

  // The tab kit also reports a selection of its own when the value names a tab whose trigger is
  // not registered yet (a tab just opened elsewhere); only a person's choice on the strip counts.
  let choosing = false
  const markChoice = (element: HTMLElement) => {
    const mark = () => {
      choosing = true
      queueMicrotask(() => (choosing = false))
    }
    for (const type of ["pointerdown", "keydown", "click"]) element.addEventListener(type, mark, { capture: true })
    onCleanup(() => {
      for (const type of ["pointerdown", "keydown", "click"]) element.removeEventListener(type, mark, { capture: true })
    })
  }

  const strip = (element: HTMLDivElement) => {
    markChoice(element)
    const stop = createFileTabListSync({ el: element, contextOpen: () => props.contextOpen })
    onCleanup(stop)
  }

  return (
    <DragDropProvider
      collisionDetector={closestCenter}
      onDragStart={(event) => props.onDragStart(String(event.draggable.id))}
      onDragOver={over}
      onDragEnd={() => props.onDragEnd()}
    >
      <DragDropSensors />
      <HoldToAxis />
      <Tabs
        value={props.activeTab}
        onChange={(tab: string) => {
          if (choosing && tab !== props.activeTab) props.openTab(tab)
        }}
        class="min-h-0 flex-1"
      >
        <Tabs.List ref={strip} data-strip="session-side-panel" class="sticky top-0 z-10 shrink-0">
          <Show when={props.reviewTab}>
            <Tabs.Trigger value={REVIEW}>
              <span>{t("session.tab.review")}</span>
              <Show when={props.hasReview}>
                <span data-slot="session-review-count" class="rounded-full bg-(--surface-raised-base) px-1.5 text-xs">
                  {props.reviewCount}
                </span>
              </Show>
            </Tabs.Trigger>
          </Show>
          <Show when={props.contextOpen}>
            <Tabs.Trigger
              value={CONTEXT}
              class="group/tab"
              onMiddleClick={() => props.closeTab(CONTEXT)}
              closeButton={
                <TooltipKeybind title={t("common.closeTab")} keybind={props.command.keybind("tab.close")} placement="bottom">
                  <IconButton
                    icon="close-small"
                    variant="ghost"
                    size="small"
                    aria-label={t("common.closeTab")}
                    class="opacity-0 group-hover/tab:opacity-100 focus-visible:opacity-100"
                    onClick={() => props.closeTab(CONTEXT)}
                  />
                </TooltipKeybind>
              }
            >
              {t("session.tab.context")}
            </Tabs.Trigger>
          </Show>
          <SortableProvider ids={[...props.openedTabs]}>
            <For each={props.openedTabs}>
              {(tab) => (
                <SortableTab
                  tab={tab}
                  path={pathOf(tab)}
                  active={props.activeTab === tab}
                  onTabClose={props.closeTab}
                  closeLabel={t("common.closeTab")}
                  closeKeybind={props.command.keybind("tab.close")}
                />
              )}
            </For>
          </SortableProvider>
          <StickyAddButton>
            <TooltipKeybind title={t("command.file.open")} keybind={props.command.keybind("file.open")} placement="bottom">
              <IconButton
                icon="plus-small"
                variant="ghost"
                size="small"
                aria-label={t("command.file.open")}
                onClick={() => props.openFilePalette(props.showAllFiles)}
              />
            </TooltipKeybind>
          </StickyAddButton>
        </Tabs.List>

        <Show when={props.reviewTab && props.activeTab === REVIEW}>
          <Tabs.Content value={REVIEW} class="min-h-0 flex-1">
            {props.reviewPanel()}
          </Tabs.Content>
        </Show>
        <Show when={props.activeTab === EMPTY}>
          <Tabs.Content value={EMPTY} class="min-h-0 flex-1">
            <EmptyState text={t("session.files.selectToOpen")} />
          </Tabs.Content>
        </Show>
        <Show when={props.contextOpen && props.activeTab === CONTEXT}>
          <Tabs.Content value={CONTEXT} class="min-h-0 flex-1">
            <SessionContextTab
              messages={props.messages}
              visibleUserMessages={props.visibleUserMessages}
              view={props.view}
              info={props.info}
              sessionID={props.sessionID}
              providers={props.providers}
              language={props.language}
            />
          </Tabs.Content>
        </Show>
        <Show when={props.activeFileTab} keyed>
          {(tab) => (
            <Tabs.Content value={tab} class="min-h-0 flex-1">
              <FileTabContent
                tab={tab}
                activeTab={() => props.activeTab}
                tabs={props.tabs}
                view={props.view}
                handoffFiles={props.handoffFiles}
                file={props.file}
                comments={props.comments}
                language={props.language}
                codeComponent={CodeComponent.use()}
                addCommentToContext={props.addCommentToContext}
              />
            </Tabs.Content>
          )}
        </Show>
      </Tabs>
      <DragOverlay>
        <Show when={props.activeDraggable}>
          {(tab) => (
            <div data-slot="session-side-panel-drag" class="flex h-9 items-center rounded-md bg-(--background-base) px-3 shadow">
              <FileVisual path={pathOf(tab())} active />
            </div>
          )}
        </Show>
      </DragOverlay>
    </DragDropProvider>
  )
}
