// The sidebar's middle: the current project's sessions, directly or in one section per workspace
// (reordered by dragging), and the getting-started box while only free models are connected.

import { Button } from "@larkspan/ui/button"
import { TooltipKeybind } from "@larkspan/ui/tooltip"
import { useNavigate } from "@solidjs/router"
import { closestCenter, DragDropProvider, DragDropSensors, DragOverlay, SortableProvider } from "@thisbeyond/solid-dnd"
import { createEffect, For, on, Show, untrack } from "solid-js"
import { useCommand } from "../../context/command"
import { useGlobalSync } from "../../context/global-sync"
import { useLanguage } from "../../context/language"
import { type LayoutProject, useLayout } from "../../context/layout"
import { useProviders } from "../../context/models"
import { type ShellValue, useShell } from "../layout/shell"
import { workspaceKey } from "../layout/workspace-key"
import { ConstrainDragXAxis } from "./drag-axis"
import { FILL_TRIGGER } from "./fill-trigger"
import type { InlineEditorController } from "./inline-editor"
import { createScrollViewport, ScrollViewportProvider } from "./scroll-viewport"
import { SortableWorkspace, WorkspaceSessions } from "./sortable-workspace"
import { useSidebarModel } from "./sidebar-model"
import type { WorkspaceActions } from "./workspace-actions"
import { moveWorkspace, workspaceLabel } from "./workspace-order"

// The scroll area takes its size from the panel, never from its rows: strict containment makes it
// a layout boundary, so the rows drawn and dropped while it scrolls lay out only the sidebar's
// content, not the whole page around it.
const SCROLLER_CLASS = "min-h-0 flex-1 overflow-y-auto px-2 [contain:strict]"

export function SidebarPanel(props: {
  project: LayoutProject
  mobile?: boolean
  editor: InlineEditorController
  actions: WorkspaceActions
}) {
  const shell = useShell()
  const model = useSidebarModel()
  const layout = useLayout()
  const command = useCommand()
  const language = useLanguage()
  const navigate = useNavigate()
  const sync = useGlobalSync()
  const providers = useProviders()
  const enabled = () => model.workspacesEnabled(props.project)
  const ids = () => model.workspacesOf(props.project)
  const viewport = createScrollViewport()
  const remember = (element: HTMLElement) => {
    viewport.setElement(element)
    if (!props.mobile) shell.setSidebarScroller(element)
  }
  // Reordered sections move their lists without changing any size.
  createEffect(on(ids, () => viewport.relayout(), { defer: true }))

  const newSession = () => {
    shell.forgetHover()
    navigate(model.newSessionHref(props.project.worktree))
    layout.mobileSidebar.hide()
  }

  const dragLabel = (directory: string) => {
    const [store] = sync.child(directory, { bootstrap: false })
    const type = language.t(workspaceKey(directory) === workspaceKey(props.project.worktree) ? "workspace.type.local" : "workspace.type.sandbox")
    return `${type} : ${workspaceLabel(shell.page, directory, store.vcs?.branch, props.project.id)}`
  }

  return (
    <ScrollViewportProvider value={viewport}>
      <div data-component="sidebar-panel" class="flex min-h-0 flex-1 flex-col gap-2" classList={{ "w-full": props.mobile }}>
        <Show
          when={enabled()}
          fallback={
            <>
              <div class={`px-2 ${FILL_TRIGGER}`}>
                <TooltipKeybind title={language.t("command.session.new")} keybind={command.keybind("session.new")} placement="right">
                  <Button variant="primary" icon="plus-small" class="w-full" data-action="sidebar-new-session" onClick={newSession}>
                    {language.t("command.session.new")}
                  </Button>
                </TooltipKeybind>
              </div>
              <div ref={remember} data-slot="sidebar-scroll" class={SCROLLER_CLASS}>
                <WorkspaceSessions directory={props.project.worktree} mobile={props.mobile} />
              </div>
            </>
          }
        >
          <div class={`px-2 ${FILL_TRIGGER}`}>
            <TooltipKeybind title={language.t("workspace.new")} keybind={command.keybind("workspace.new")} placement="right">
              <Button
                variant="secondary"
                icon="plus-small"
                class="w-full"
                data-action="workspace-new"
                onClick={() => void props.actions.createWorkspace(props.project)}
              >
                {language.t("workspace.new")}
              </Button>
            </TooltipKeybind>
          </div>
          <DragDropProvider
            collisionDetector={closestCenter}
            onDragStart={(event) => shell.editPage((record) => void (record.activeWorkspace = String(event.draggable.id)))}
            onDragOver={(event) => {
              if (!event.draggable || !event.droppable) return
              const next = moveWorkspace(untrack(ids), String(event.draggable.id), String(event.droppable.id))
              shell.editPage((record) => void (record.workspaceOrder[props.project.worktree] = next))
            }}
            onDragEnd={() => shell.editPage((record) => void delete record.activeWorkspace)}
          >
            <DragDropSensors />
            <ConstrainDragXAxis />
            <div ref={remember} data-slot="sidebar-scroll" class={SCROLLER_CLASS}>
              <SortableProvider ids={ids()}>
                <For each={ids()}>
                  {(directory) => (
                    <SortableWorkspace
                      directory={directory}
                      project={props.project}
                      editor={props.editor}
                      actions={props.actions}
                      mobile={props.mobile}
                    />
                  )}
                </For>
              </SortableProvider>
            </div>
            <DragOverlay>
              {(draggable) => (
                <div data-slot="workspace-drag-overlay" class="rounded-md bg-(--surface-raised-base) px-2 py-1 text-sm shadow">
                  {draggable ? dragLabel(String(draggable.id)) : ""}
                </div>
              )}
            </DragOverlay>
          </DragDropProvider>
        </Show>
        <Show when={providers.all().length > 0 && providers.paid().length === 0}>
          <div data-slot="getting-started" class="mx-2 mb-2 flex flex-col gap-2 rounded-md bg-(--surface-raised-base) p-3 text-xs">
            <div class="font-medium">{language.t("sidebar.gettingStarted.title")}</div>
            <p>{language.t("sidebar.gettingStarted.line1")}</p>
            <p>{language.t("sidebar.gettingStarted.line2")}</p>
            <Button variant="secondary" icon="plus" data-action="connect-provider" onClick={() => shell.connectProvider()}>
              {language.t("command.provider.connect")}
            </Button>
          </div>
        </Show>
      </div>
    </ScrollViewportProvider>
  )
}

/** Keeps expansion consistent: sections of projects without git or with workspaces off are stored closed. */
export function createExpansionSweep(shell: ShellValue) {
  const layout = useLayout()
  createEffect(() => {
    if (!shell.pageReady()) return
    const projects = layout.projects.list()
    const stored = Object.entries(shell.page.workspaceExpanded).filter(([, open]) => open)
    const closing: string[] = []
    for (const [directory] of stored) {
      const project = projects.find(
        (item) =>
          workspaceKey(item.worktree) === workspaceKey(directory) ||
          (Array.isArray(item.sandboxes) && (item.sandboxes as string[]).includes(directory)),
      )
      if (!project) continue
      if (project.vcs !== "git" || !layout.sidebar.workspaces(project.worktree)()) {
        if (workspaceKey(project.worktree) !== workspaceKey(directory)) closing.push(directory)
      }
    }
    if (closing.length > 0) {
      untrack(() =>
        shell.editPage((record) => {
          for (const directory of closing) record.workspaceExpanded[directory] = false
        }),
      )
    }
  })
}
