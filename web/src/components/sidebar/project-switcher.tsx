// The project switcher at the top of the sidebar, and the project's icon.

import { Avatar } from "@larkspan/ui/avatar"
import { DropdownMenu } from "@larkspan/ui/dropdown-menu"
import { Icon } from "@larkspan/ui/icon"
import { For, Show } from "solid-js"
import { useLanguage } from "../../context/language"
import { getAvatarColors, type LayoutProject } from "../../context/layout"
import { lastSegment } from "./workspace-order"

export const projectName = (project: LayoutProject): string =>
  (typeof project.name === "string" && project.name) || lastSegment(project.worktree)

export function ProjectIcon(props: { project: LayoutProject; class?: string }) {
  const colors = () => getAvatarColors(typeof props.project.icon?.color === "string" ? props.project.icon.color : undefined)
  return (
    <Avatar
      data-slot="project-icon"
      class={props.class ?? "size-8 shrink-0 rounded-md"}
      src={typeof props.project.icon?.override === "string" ? props.project.icon.override : undefined}
      fallback={projectName(props.project)}
      background={colors().background}
      foreground={colors().foreground}
    />
  )
}

export function SidebarProjectSwitcher(props: {
  project: LayoutProject | undefined
  projects: LayoutProject[]
  onSwitchProject: (directory: string) => void
  onOpenProject: () => void
  onCloseProject: (directory: string) => void
}) {
  const language = useLanguage()
  return (
    <DropdownMenu>
      <DropdownMenu.Trigger
        data-component="project-switcher"
        class="flex min-w-0 flex-1 items-center gap-2 rounded-md px-1 py-1 text-left hover:bg-(--surface-raised-base-hover)"
      >
        <Show when={props.project} fallback={<Icon name="archive" />}>
          {(project) => <ProjectIcon project={project()} />}
        </Show>
        <span data-slot="project-name" class="min-w-0 flex-1 truncate font-medium">
          {props.project ? projectName(props.project) : language.t("sidebar.project.none")}
        </span>
        <Icon name="chevron-down" size="small" />
      </DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content class="w-64">
          <DropdownMenu.Group>
            <DropdownMenu.GroupLabel>{language.t("sidebar.project.switcher.label")}</DropdownMenu.GroupLabel>
          </DropdownMenu.Group>
          <DropdownMenu.Separator />
          <div class="max-h-[300px] overflow-y-auto">
            <For each={props.projects}>
              {(project) => (
                <DropdownMenu.Item
                  data-slot="project-switcher-item"
                  data-directory={project.worktree}
                  class="group/project flex items-center gap-2"
                  onSelect={() => props.onSwitchProject(project.worktree)}
                >
                  <ProjectIcon project={project} class="size-5 shrink-0 rounded" />
                  <span class="min-w-0 flex-1 truncate">{projectName(project)}</span>
                  <Show when={props.project?.worktree === project.worktree}>
                    <Icon name="check" size="small" />
                  </Show>
                  <button
                    type="button"
                    data-action="project-close"
                    aria-label={language.t("common.close")}
                    class="hidden group-hover/project:flex"
                    onPointerDown={(event) => event.stopPropagation()}
                    onClick={(event) => {
                      event.preventDefault()
                      event.stopPropagation()
                      props.onCloseProject(project.worktree)
                    }}
                  >
                    <Icon name="circle-x" size="small" />
                  </button>
                </DropdownMenu.Item>
              )}
            </For>
          </div>
          <DropdownMenu.Separator />
          <DropdownMenu.Item data-action="project-open" class="flex items-center gap-2" onSelect={() => props.onOpenProject()}>
            <Icon name="plus" size="small" />
            <span>{language.t("command.project.open")}</span>
          </DropdownMenu.Item>
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu>
  )
}
