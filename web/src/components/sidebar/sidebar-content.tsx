// `SidebarContent`: the project switcher, the panel and the settings button, as the desktop and
// mobile sidebars show them.

import { Button } from "@larkspan/ui/button"
import { TooltipKeybind } from "@larkspan/ui/tooltip"
import { type JSX, Show } from "solid-js"
import type { LayoutProject } from "../../context/layout"
import { FILL_TRIGGER } from "./fill-trigger"
import { SidebarProjectSwitcher } from "./project-switcher"

export function SidebarContent(props: {
  currentProject: LayoutProject | undefined
  projects: LayoutProject[]
  onSwitchProject: (directory: string) => void
  onOpenProject: () => void
  onCloseProject: (directory: string) => void
  headerAction?: JSX.Element
  renderPanel: () => JSX.Element
  settingsLabel: string
  settingsKeybind: string
  onOpenSettings: () => void
}) {
  return (
    <div data-component="sidebar-content" class="flex h-full min-h-0 flex-col gap-2 py-2">
      <div data-slot="sidebar-header" class="flex items-center gap-1 px-2">
        <SidebarProjectSwitcher
          project={props.currentProject}
          projects={props.projects}
          onSwitchProject={props.onSwitchProject}
          onOpenProject={props.onOpenProject}
          onCloseProject={props.onCloseProject}
        />
        <Show when={props.headerAction}>{props.headerAction}</Show>
      </div>
      <div data-slot="sidebar-body" class="flex min-h-0 flex-1 flex-col">
        {props.renderPanel()}
      </div>
      <div data-slot="sidebar-footer" class={`px-2 ${FILL_TRIGGER}`}>
        <TooltipKeybind title={props.settingsLabel} keybind={props.settingsKeybind} placement="right">
          <Button variant="ghost" icon="settings-gear" class="w-full justify-start" data-action="open-settings" onClick={() => props.onOpenSettings()}>
            {props.settingsLabel}
          </Button>
        </TooltipKeybind>
      </div>
    </div>
  )
}
