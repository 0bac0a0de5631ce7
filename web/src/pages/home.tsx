// The home page: a greeting, the way to open a project, and the projects opened most recently.

import { Button } from "@larkspan/ui/button"
import { useDialog } from "@larkspan/ui/dialog"
import { Icon } from "@larkspan/ui/icon"
import { IconButton } from "@larkspan/ui/icon-button"
import { showToast } from "@larkspan/ui/toast"
import { useNavigate } from "@solidjs/router"
import { DateTime } from "luxon"
import { createMemo, For, Show } from "solid-js"
import { chooseDirectories } from "../components/dialog-select-directory/dialog-select-directory"
import { projectPickerOptions } from "../components/layout/shell-logic"
import { useCommand } from "../context/command"
import { useGlobalSync } from "../context/global-sync"
import { useLanguage } from "../context/language"
import { useLayout } from "../context/layout"
import { usePlatform } from "../context/platform"
import { useServer } from "../context/server"
import { useUser } from "../context/user"
import { encodeDirectory } from "./directory"
import { getGreeting, type HomeProject, projectIcon, projectName, projectTime, recentProjects, shortenHome } from "./home-model"
import { Logo } from "./splash"

export default function Home() {
  const language = useLanguage()
  const platform = usePlatform()
  const server = useServer()
  const sync = useGlobalSync()
  const layout = useLayout()
  const user = useUser()
  const command = useCommand()
  const dialog = useDialog()
  const navigate = useNavigate()

  const recent = createMemo(() => recentProjects(sync.data.project as readonly HomeProject[]))
  const firstName = () => {
    // The record comes from a file on disk: a name that is not text greets no one.
    const name: unknown = user.state.user?.name
    return typeof name === "string" ? name.trim().split(/\s+/)[0] : undefined
  }
  const heading = () => {
    const name = firstName()
    return name ? `${getGreeting()}, ${name}` : getGreeting()
  }

  function openProject(directory: string) {
    layout.projects.open(directory)
    server.projects.touch(directory)
    navigate(`/${encodeDirectory(directory)}`)
  }

  async function chooseProject() {
    try {
      let chosen: string[]
      if (server.isLocal()) {
        const result = await platform.openDirectoryPickerDialog(projectPickerOptions(language.locale(), language.t))
        chosen = result === null ? [] : Array.isArray(result) ? result : [result]
      } else {
        chosen = await chooseDirectories(dialog, { multiple: true })
      }
      for (const directory of chosen) openProject(directory)
    } catch (error) {
      showToast({
        variant: "error",
        title: language.t("common.requestFailed"),
        description: error instanceof Error ? error.message : String(error),
      })
    }
  }

  const relativeTime = (project: HomeProject) => {
    const time = projectTime(project)
    return time > 0 ? (DateTime.fromMillis(time).setLocale(language.locale()).toRelative() ?? "") : ""
  }

  const openButton = () => (
    <Button
      variant="primary"
      size="large"
      icon="folder"
      data-action="open-project"
      class="group"
      onClick={() => void chooseProject()}
    >
      {language.t("command.project.open")}
      <span data-slot="home-enter-hint" aria-hidden="true" class="opacity-0 transition-opacity group-hover:opacity-60">
        ↵
      </span>
    </Button>
  )

  return (
    <div data-component="home" class="relative flex h-full w-full flex-col items-center overflow-auto bg-(--background-base)">
      <div data-slot="home-decoration" aria-hidden="true" class="pointer-events-none absolute inset-0 overflow-hidden">
        <div class="absolute -top-1/3 left-1/2 h-[70vh] w-[70vw] -translate-x-1/2 rounded-full bg-[#6a58d8] opacity-[0.06] blur-3xl" />
        <Logo class="absolute right-[-6vw] bottom-[-8vh] h-[60vh] w-[60vh] opacity-[0.04]" />
      </div>
      <div data-slot="home-content" class="relative flex w-full max-w-xl flex-col gap-8 px-6 pt-[18vh] pb-20">
        <header class="flex flex-col gap-1">
          <h1 data-slot="home-greeting" class="text-2xl font-medium">
            {heading()}
          </h1>
          <p data-slot="home-tagline" class="text-sm opacity-70">
            Ready to create something amazing?
          </p>
        </header>
        <Show
          when={recent().length > 0}
          fallback={
            <div data-slot="home-empty" class="flex flex-col items-start gap-6">
              <Icon name="folder" size="large" class="size-16 opacity-40" />
              {openButton()}
            </div>
          }
        >
          <div class="flex flex-col gap-4">
            <div>{openButton()}</div>
            <div data-slot="home-divider" class="flex items-center gap-3 text-xs opacity-60">
              <span>Recent</span>
              <span class="h-px flex-1 bg-current opacity-30" />
            </div>
            <ul data-slot="home-projects" class="flex flex-col gap-1">
              <For each={recent()}>
                {(project) => (
                  <li>
                    <button
                      type="button"
                      data-slot="home-project"
                      data-directory={project.worktree}
                      class="flex w-full items-center gap-3 rounded-md px-3 py-2 text-left hover:bg-(--surface-raised-base-hover)"
                      onClick={() => openProject(project.worktree)}
                    >
                      <Icon name={projectIcon(project.worktree)} class="shrink-0 opacity-70" />
                      <span class="flex min-w-0 flex-1 flex-col">
                        <span data-slot="home-project-name" class="truncate text-sm font-medium">
                          {projectName(project.worktree)}
                        </span>
                        <span data-slot="home-project-path" class="truncate text-xs text-(--text-weak)">
                          {shortenHome(project.worktree, sync.data.path.home)}
                        </span>
                      </span>
                      <span data-slot="home-project-time" class="shrink-0 text-xs opacity-50">
                        {relativeTime(project)}
                      </span>
                    </button>
                  </li>
                )}
              </For>
            </ul>
          </div>
        </Show>
      </div>
      <div data-slot="home-settings" class="absolute bottom-3 left-3">
        <IconButton
          icon="settings-gear"
          variant="ghost"
          title={language.t("sidebar.settings")}
          aria-label={language.t("sidebar.settings")}
          onClick={() => command.trigger("settings.open")}
        />
      </div>
    </div>
  )
}
