// `Layout`: the app shell. The title bar on top, the sidebar of projects, workspaces and sessions
// on the left (a sliding panel on narrow windows), the routed page in the main area; and the
// application-wide behaviour that belongs to no page: the project shown at start, open-project
// links, the agent's requests for the person, the update check and the shell's commands.

import { useDialog } from "@larkspan/ui/dialog"
import { IconButton } from "@larkspan/ui/icon-button"
import { ResizeHandle } from "@larkspan/ui/resize-handle"
import { ToastRegion } from "@larkspan/ui/toast"
import { TooltipKeybind } from "@larkspan/ui/tooltip"
import { useNavigate } from "@solidjs/router"
import { createEffect, createMemo, createSignal, type JSX, on, onCleanup, onMount, Show, untrack } from "solid-js"
import { useCommand } from "../../context/command"
import { useGlobalSync } from "../../context/global-sync"
import { useLanguage } from "../../context/language"
import { useLayout } from "../../context/layout"
import { useProviderDialogs } from "../dialog-select-provider/use-provider-dialogs"
import { useServer } from "../../context/server"
import { encodeDirectory } from "../../pages/directory"
import { DialogSelectServer } from "../dialog-select-server"
import { DialogSettings } from "../dialog-settings/dialog-settings"
import { createInlineEditorController } from "../sidebar/inline-editor"
import { SidebarContent } from "../sidebar/sidebar-content"
import { createExpansionSweep, SidebarPanel } from "../sidebar/sidebar-panel"
import { createSidebarModel, SidebarModelProvider } from "../sidebar/sidebar-model"
import { createWorkspaceActions } from "../sidebar/workspace-actions"
import { syncWorkspaceOrder } from "../sidebar/workspace-order"
import { Titlebar } from "../titlebar/titlebar"
import { afterPaint } from "./after-paint"
import { createAgentRequestNotices } from "./agent-requests"
import { registerLayoutCommands } from "./layout-commands"
import { createProjectLinks } from "./project-links"
import { createShell, sandboxesOf, ShellProvider } from "./shell"
import { autoselect } from "./shell-logic"
import { createStartupUpdateCheck } from "./update-check"

export const SIDEBAR_MIN_WIDTH = 244
const WIDE_QUERY = "(min-width: 80rem)"

function createWideWindow() {
  const query = typeof window.matchMedia === "function" ? window.matchMedia(WIDE_QUERY) : undefined
  const [wide, setWide] = createSignal(query?.matches ?? true)
  if (query) {
    const onChange = () => setWide(query.matches)
    query.addEventListener("change", onChange)
    onCleanup(() => query.removeEventListener("change", onChange))
  }
  return wide
}

export function Layout(props: { children?: JSX.Element }) {
  const layout = useLayout()
  const server = useServer()
  const sync = useGlobalSync()
  const language = useLanguage()
  const command = useCommand()
  const dialog = useDialog()
  const navigate = useNavigate()
  const providerDialogs = useProviderDialogs()
  const wide = createWideWindow()

  const shell = createShell({
    openSettings: () => dialog.show(() => <DialogSettings />),
    connectProvider: () => providerDialogs.selectProvider(),
    openServer: () => dialog.show(() => <DialogSelectServer />),
  })
  const model = createSidebarModel(shell)
  const workspaces = createWorkspaceActions(shell)
  const editor = createInlineEditorController()

  // --- start: the project shown first ---
  const [autoselecting, setAutoselecting] = createSignal(!shell.route().directory)
  createEffect(() => {
    if (shell.route().directory) setAutoselecting(false)
  })
  // The page stays held until the route shows the chosen project: the router applies the
  // navigation a moment later, and the home page must not show in between.
  let chosen = false
  createEffect(() => {
    if (chosen || !autoselecting() || shell.route().directory || !shell.pageReady()) return
    const step = autoselect(layout.projects.list(), server.projects.last())
    if (step.kind === "none") return
    chosen = true
    untrack(() => {
      shell.openProject(step.directory, false)
      shell.navigateToProject(step.directory)
    })
  })
  const holdPage = () =>
    autoselecting() &&
    !shell.route().directory &&
    (!shell.pageReady() || layout.projects.list().length > 0 || !!server.projects.last())

  // --- the current project: remembered, its sessions loaded, its workspace order kept current ---
  createEffect(
    on(
      () => shell.currentProject()?.worktree,
      (worktree) => {
        if (!worktree || !shell.pageReady()) return
        if (server.projects.last() !== worktree) server.projects.touch(worktree)
      },
    ),
  )
  createEffect(
    on(
      () => [shell.currentProject()?.worktree, shell.pageReady()] as const,
      ([worktree, ready]) => {
        const project = untrack(shell.currentProject)
        if (!worktree || !ready || !project) return
        const stored = untrack(() => shell.page.workspaceOrder[worktree])
        const next = syncWorkspaceOrder(worktree, [worktree, ...sandboxesOf(project)], stored ? [...stored] : undefined)
        if (!stored || next.join("\n") !== stored.join("\n")) shell.editPage((record) => void (record.workspaceOrder[worktree] = next))
        const load = (directory: string) =>
          sync.project.loadSessions(directory).catch((error: unknown) => console.error("Failed to load sessions", error))
        if (!untrack(() => model.workspacesEnabled(project))) return void load(worktree)
        const shown = untrack(shell.route).directory
        for (const directory of untrack(() => model.workspacesOf(project))) {
          if (model.expanded(directory, worktree) || directory === shown) void load(directory)
        }
      },
    ),
  )
  createExpansionSweep(shell)

  // --- route effects: the last session per project, expansion, scrolling its row into view ---
  // All of it waits until the opened session has been painted: none of it belongs to that frame.
  createEffect(() => {
    if (!shell.pageReady()) return
    const { directory, sessionID } = shell.route()
    if (!directory || !sessionID) return
    onCleanup(
      afterPaint(() => {
        if (shell.page.lastSession[directory] !== sessionID) shell.editPage((record) => void (record.lastSession[directory] = sessionID))
        if (shell.page.workspaceExpanded[directory] === false) shell.editPage((record) => void (record.workspaceExpanded[directory] = true))
        shell.scrollToSession(sessionID, `${directory}:${sessionID}`)
      }),
    )
  })

  createAgentRequestNotices(shell)
  createProjectLinks(shell)
  createStartupUpdateCheck()
  registerLayoutCommands(shell, model, workspaces)

  // Dialogs centre on the page beside the sidebar.
  createEffect(() => {
    const margin = layout.sidebar.opened() ? Math.max(SIDEBAR_MIN_WIDTH, layout.sidebar.width()) : 48
    document.documentElement.style.setProperty("--dialog-left-margin", `${margin}px`)
  })

  const projects = () => layout.projects.list()
  const sidebar = (mobile: boolean) => (
    <SidebarContent
      currentProject={shell.currentProject()}
      projects={projects()}
      onSwitchProject={(directory) => {
        shell.openProject(directory, false)
        shell.navigateToProject(directory)
      }}
      onOpenProject={() => void shell.chooseProject()}
      onCloseProject={(directory) => shell.closeProject(directory)}
      headerAction={
        mobile ? undefined : (
          <Show when={shell.currentProject() && model.workspacesEnabled(shell.currentProject())}>
            <TooltipKeybind title={language.t("command.session.new")} keybind={command.keybind("session.new")} placement="bottom">
              <IconButton
                icon="plus"
                variant="ghost"
                size="small"
                data-action="sidebar-header-new-session"
                aria-label={language.t("command.session.new")}
                onClick={() => {
                  navigate(`/${encodeDirectory(shell.currentProject()!.worktree)}/session`)
                  layout.mobileSidebar.hide()
                }}
              />
            </TooltipKeybind>
          </Show>
        )
      }
      renderPanel={() => (
        <Show when={shell.currentProject()} keyed>
          {(project) => <SidebarPanel project={project} mobile={mobile} editor={editor} actions={workspaces} />}
        </Show>
      )}
      settingsLabel={language.t("sidebar.settings")}
      settingsKeybind={command.keybind("settings.open")}
      onOpenSettings={() => shell.openSettings()}
    />
  )

  const [innerWidth, setInnerWidth] = createSignal(window.innerWidth)
  onMount(() => {
    const onResize = () => setInnerWidth(window.innerWidth)
    window.addEventListener("resize", onResize)
    onCleanup(() => window.removeEventListener("resize", onResize))
  })
  const sidebarWidth = createMemo(() => (layout.sidebar.opened() ? Math.max(SIDEBAR_MIN_WIDTH, layout.sidebar.width()) : 0))

  return (
    <ShellProvider value={shell}>
      <SidebarModelProvider value={model}>
        <div data-component="app-shell" class="flex h-dvh w-full flex-col overflow-hidden bg-(--background-base)">
          <Titlebar wide={wide()} />
          <div data-slot="app-shell-body" class="relative flex min-h-0 flex-1">
            <Show when={wide() && shell.route().directory}>
              <nav
                data-component="sidebar-nav-desktop"
                aria-label={language.t("sidebar.nav.projectsAndSessions")}
                class="relative h-full shrink-0 overflow-hidden"
                style={{ width: `${sidebarWidth()}px` }}
              >
                <Show when={layout.sidebar.opened()}>
                  {sidebar(false)}
                  <ResizeHandle
                    direction="horizontal"
                    size={sidebarWidth()}
                    min={SIDEBAR_MIN_WIDTH}
                    max={innerWidth() * 0.3 + 64}
                    collapseThreshold={SIDEBAR_MIN_WIDTH}
                    onResize={(width) => layout.sidebar.resize(width)}
                    onCollapse={() => layout.sidebar.close()}
                    // Above the handles at the main area's left edge (the file tree's), which
                    // would otherwise cover half of this one.
                    class="absolute top-0 right-0 z-20 h-full"
                  />
                </Show>
              </nav>
            </Show>
            <Show when={!wide()}>
              <div
                data-component="sidebar-overlay"
                class="fixed inset-x-0 top-10 bottom-0 z-40 bg-black/30 transition-opacity"
                classList={{ "pointer-events-none opacity-0": !layout.mobileSidebar.opened(), "opacity-100": layout.mobileSidebar.opened() }}
                onClick={() => layout.mobileSidebar.hide()}
              >
                <nav
                  data-component="sidebar-nav-mobile"
                  aria-label={language.t("sidebar.nav.projectsAndSessions")}
                  class="h-full w-72 bg-(--background-base) transition-transform"
                  classList={{ "-translate-x-full": !layout.mobileSidebar.opened() }}
                  onClick={(event) => event.stopPropagation()}
                >
                  {sidebar(true)}
                </nav>
              </div>
            </Show>
            <main
              data-slot="app-shell-main"
              class="relative min-h-0 min-w-0 flex-1 border-t border-(--border-weak-base)"
              classList={{ "border-l rounded-tl-lg": wide() && (!layout.sidebar.opened() || !shell.route().directory) }}
            >
              <Show when={!holdPage()} fallback={<div data-slot="app-shell-pending" class="h-full w-full" />}>
                {props.children}
              </Show>
            </main>
          </div>
          <ToastRegion />
        </div>
      </SidebarModelProvider>
    </ShellProvider>
  )
}
