// One workspace's section in the sidebar: a header to expand it, rename it in place and reach its
// menu, and, when expanded, its sessions.

import { Collapsible } from "@larkspan/ui/collapsible"
import { useDialog } from "@larkspan/ui/dialog"
import { DropdownMenu } from "@larkspan/ui/dropdown-menu"
import { Icon } from "@larkspan/ui/icon"
import { IconButton } from "@larkspan/ui/icon-button"
import { Spinner } from "@larkspan/ui/spinner"
import { useNavigate } from "@solidjs/router"
import { createSortable } from "@thisbeyond/solid-dnd"
import { createEffect, createMemo, createSignal, For, onCleanup, Show, untrack } from "solid-js"
import { useGlobalSync } from "../../context/global-sync"
import { useLanguage } from "../../context/language"
import type { LayoutProject } from "../../context/layout"
import { encodeDirectory } from "../../pages/directory"
import { useShell } from "../layout/shell"
import { workspaceKey } from "../layout/workspace-key"
import type { InlineEditorController } from "./inline-editor"
import { NewSessionItem, SessionItem, SessionSkeleton } from "./session-item"
import { DEFAULT_ROW_PITCH, type ListPlace, measurePlace, rowPadding, rowWindow } from "./row-window"
import { useScrollViewport } from "./scroll-viewport"
import { childMapByParent } from "./session-order"
import { useSidebarModel } from "./sidebar-model"
import type { WorkspaceActions } from "./workspace-actions"
import { DialogDeleteWorkspace, DialogResetWorkspace } from "./workspace-dialogs"
import { workspaceLabel } from "./workspace-order"

/** The sessions of one directory: rows, a placeholder while it first loads, and "Load more". */
export function WorkspaceSessions(props: { directory: string; mobile?: boolean; busyOnce?: boolean }) {
  const shell = useShell()
  const model = useSidebarModel()
  const sync = useGlobalSync()
  const language = useLanguage()
  const viewport = useScrollViewport()
  const store = () => sync.child(props.directory, { bootstrap: false })[0]
  const slug = () => encodeDirectory(props.directory)
  const sessions = createMemo(() => model.rootSessions(props.directory))
  const children = createMemo(() => childMapByParent(store().session))
  const [loadedOnce, setLoadedOnce] = createSignal(false)
  createEffect(() => {
    if (store().status === "complete" || store().status === "partial") setLoadedOnce(true)
  })
  const placeholder = () => !loadedOnce() && sessions().length === 0 && !props.busyOnce
  const isRoute = () => {
    const shown = shell.route().directory
    return !!shown && workspaceKey(shown) === workspaceKey(props.directory)
  }
  const showNewRow = () => !placeholder() && (sessions().length === 0 || (isRoute() && !shell.route().sessionID))

  // Only the rows in view and a margin are drawn; the list's padding stands for the others. The
  // list's place and the rows' pitch are measured only when the layout may have changed, never
  // on a scroll.
  const [list, setList] = createSignal<HTMLDivElement>()
  const place = createMemo<ListPlace>(
    (last) => {
      viewport.layout()
      const element = list()
      const scroller = viewport.element()
      if (!element?.isConnected || !scroller) return last
      return measurePlace(element, scroller, last.pitch)
    },
    // Until measured, the list counts as below the view and draws only the margin's rows; the
    // measurement comes with the first layout, before that frame is painted.
    { top: Number.POSITIVE_INFINITY, pitch: DEFAULT_ROW_PITCH },
    { equals: (a, b) => a.top === b.top && a.pitch === b.pitch },
  )
  const range = createMemo(
    () =>
      rowWindow({
        count: sessions().length,
        pitch: place().pitch,
        listTop: place().top,
        viewTop: viewport.top(),
        viewHeight: viewport.height(),
        overscan: viewport.overscan(),
      }),
    undefined,
    { equals: (a, b) => a.start === b.start && a.end === b.end },
  )
  const drawn = createMemo(() => sessions().slice(range().start, range().end))
  const padding = () => rowPadding(sessions().length, range(), place().pitch)
  // The desktop sidebar finds rows that are not drawn through here, to scroll them into view.
  if (!props.mobile) {
    onCleanup(
      shell.addRowLocator((id) => {
        const index = sessions().findIndex((session) => session.id === id)
        const element = untrack(list)
        const scroller = untrack(viewport.element)
        if (index < 0 || !element || !scroller) return undefined
        // Asked once per opened session: measured now, as the list may have moved since.
        const { top, pitch } = measurePlace(element, scroller, untrack(place).pitch)
        return { top: top + index * pitch, height: pitch }
      }),
    )
  }

  return (
    <div ref={(element) => viewport.watch(element)} data-slot="workspace-sessions" data-count={sessions().length} class="flex flex-col gap-0.5">
      <Show when={showNewRow()}>
        <NewSessionItem slug={slug()} mobile={props.mobile} />
      </Show>
      <Show when={placeholder()}>
        <SessionSkeleton />
      </Show>
      <Show when={sessions().length > 0}>
        <div
          ref={setList}
          data-slot="session-rows"
          class="flex flex-col gap-0.5"
          style={{ "padding-top": `${padding().top}px`, "padding-bottom": `${padding().bottom}px` }}
        >
          <For each={drawn()}>
            {(session) => <SessionItem session={session} slug={slug()} children={children()} mobile={props.mobile} />}
          </For>
        </div>
      </Show>
      <Show when={store().sessionTotal > sessions().length}>
        <button
          type="button"
          data-action="load-more"
          class="h-7 rounded-md px-2 text-left text-xs text-(--text-weak) hover:bg-(--surface-raised-base-hover)"
          onClick={() => model.loadMore(props.directory)}
        >
          {language.t("common.loadMore")}
        </button>
      </Show>
    </div>
  )
}

export function SortableWorkspace(props: {
  directory: string
  project: LayoutProject
  editor: InlineEditorController
  actions: WorkspaceActions
  mobile?: boolean
}) {
  const shell = useShell()
  const model = useSidebarModel()
  const sync = useGlobalSync()
  const language = useLanguage()
  const dialog = useDialog()
  const navigate = useNavigate()
  const viewport = useScrollViewport()
  const sortable = createSortable(props.directory)
  const store = () => sync.child(props.directory, { bootstrap: false })[0]
  const isRoot = () => workspaceKey(props.directory) === workspaceKey(props.project.worktree)
  const expanded = () => model.expanded(props.directory, props.project.worktree)
  const busy = () => shell.isBusy(props.directory)
  const [wasBusy, setWasBusy] = createSignal(false)
  createEffect(() => busy() && setWasBusy(true))
  const isRoute = () => {
    const shown = shell.route().directory
    return !!shown && workspaceKey(shown) === workspaceKey(props.directory)
  }
  // The store loads while the section is open or shown.
  createEffect(() => {
    if (expanded() || isRoute()) sync.child(props.directory, { bootstrap: true })
  })
  const branch = () => store().vcs?.branch
  const label = () => workspaceLabel(shell.page, props.directory, branch(), props.project.id)
  const editorId = () => `workspace:${props.directory}`
  const editing = () => props.editor.editorOpen(editorId())
  const [menuOpen, setMenuOpen] = createSignal(false)
  let renameOnClose = false

  const setExpanded = (open: boolean) => {
    shell.editPage((record) => {
      record.workspaceExpanded[props.directory] = open
    })
    if (!open && editing()) props.editor.closeEditor()
  }

  const rename = (value: string) => props.actions.renameWorkspace(props.directory, value, props.project.id, branch())

  const header = () => (
    <div class="flex min-w-0 flex-1 items-center gap-1.5">
      <Show when={busy()} fallback={<Icon name="branch" size="small" />}>
        <Spinner class="size-3.5" />
      </Show>
      <span class="text-[10px] font-medium tracking-wide uppercase opacity-70">
        {language.t(isRoot() ? "workspace.type.local" : "workspace.type.sandbox")}
      </span>
      <Show when={!isRoot()}>
        <span class="opacity-40">/</span>
        <props.editor.InlineEditor
          id={editorId()}
          value={label}
          onSave={rename}
          class="min-w-0 flex-1 truncate text-sm"
          stopPropagation
        />
      </Show>
      <Icon name={expanded() ? "chevron-down" : "chevron-right"} size="small" class="opacity-60" />
    </div>
  )

  return (
    <div
      ref={(element) => {
        sortable.ref(element)
        viewport.watch(element)
      }}
      data-component="sortable-workspace"
      data-directory={props.directory}
      data-busy={busy() ? "" : undefined}
      class="group/workspace flex flex-col"
      classList={{ "opacity-30": sortable.isActiveDraggable, "pointer-events-none opacity-50": busy() }}
    >
      <Collapsible open={expanded()} onOpenChange={setExpanded} variant="ghost">
        <div class="flex h-8 items-center gap-1 rounded-md pr-1 hover:bg-(--surface-raised-base-hover)" {...sortable.dragActivators}>
          <Show
            when={!editing()}
            fallback={<div class="flex min-w-0 flex-1 items-center px-2">{header()}</div>}
          >
            <Collapsible.Trigger
              as="button"
              type="button"
              data-slot="workspace-item"
              data-action="workspace-toggle"
              data-workspace={encodeDirectory(props.directory)}
              class="flex min-w-0 flex-1 items-center px-2 text-left"
            >
              {header()}
            </Collapsible.Trigger>
          </Show>
          <div
            class="flex items-center gap-0.5"
            classList={{ "invisible group-hover/workspace:visible group-focus-within/workspace:visible": !menuOpen() && !props.mobile }}
          >
            <DropdownMenu open={menuOpen()} onOpenChange={setMenuOpen}>
              <DropdownMenu.Trigger
                as={IconButton}
                icon="dot-grid"
                variant="ghost"
                size="small"
                data-action="workspace-menu"
                aria-label={language.t("common.moreOptions")}
              />
              <DropdownMenu.Portal mount={props.mobile ? document.body : undefined}>
                <DropdownMenu.Content
                  onCloseAutoFocus={(event: Event) => {
                    // The editor opens once the menu has closed, and keeps the focus the menu
                    // would hand back to its trigger.
                    if (!renameOnClose) return
                    renameOnClose = false
                    event.preventDefault()
                    props.editor.openEditor(editorId(), label())
                  }}
                >
                  <DropdownMenu.Item
                    data-action="workspace-rename"
                    disabled={isRoot()}
                    onSelect={() => (renameOnClose = true)}
                  >
                    {language.t("common.rename")}
                  </DropdownMenu.Item>
                  <DropdownMenu.Item
                    data-action="workspace-reset"
                    disabled={isRoot() || busy()}
                    onSelect={() =>
                      dialog.show(() => (
                        <DialogResetWorkspace
                          directory={props.directory}
                          onConfirm={() => void props.actions.resetWorkspace(props.project.worktree, props.directory)}
                        />
                      ))
                    }
                  >
                    {language.t("common.reset")}
                  </DropdownMenu.Item>
                  <DropdownMenu.Item
                    data-action="workspace-delete"
                    disabled={isRoot() || busy()}
                    onSelect={() =>
                      dialog.show(() => (
                        <DialogDeleteWorkspace
                          directory={props.directory}
                          onConfirm={() => void props.actions.deleteWorkspace(props.project.worktree, props.directory)}
                        />
                      ))
                    }
                  >
                    {language.t("common.delete")}
                  </DropdownMenu.Item>
                </DropdownMenu.Content>
              </DropdownMenu.Portal>
            </DropdownMenu>
            <IconButton
              icon="plus-small"
              variant="ghost"
              size="small"
              data-action="workspace-new-session"
              aria-label={language.t("command.session.new")}
              onClick={() => {
                shell.forgetHover()
                navigate(model.newSessionHref(props.directory))
              }}
            />
          </div>
        </div>
        <Collapsible.Content class="pl-2">
          <WorkspaceSessions directory={props.directory} mobile={props.mobile} busyOnce={wasBusy()} />
        </Collapsible.Content>
      </Collapsible>
    </div>
  )
}
