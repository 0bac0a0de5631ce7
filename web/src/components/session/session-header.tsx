// `SessionHeader`: the session page's buttons in the title bar's right-hand slot: open the project
// in another application, and the terminal, review and file-tree toggles.

import { AppIcon } from "@larkspan/ui/app-icon"
import { Button } from "@larkspan/ui/button"
import { DropdownMenu } from "@larkspan/ui/dropdown-menu"
import { Icon } from "@larkspan/ui/icon"
import { showToast } from "@larkspan/ui/toast"
import { useParams } from "@solidjs/router"
import { createSignal, For, onMount, Show } from "solid-js"
import { Portal } from "solid-js/web"
import { useCommand } from "../../context/command"
import { useLanguage } from "../../context/language"
import { useLayout } from "../../context/layout"
import { usePlatform } from "../../context/platform"
import { useServer } from "../../context/server"
import { useSync } from "../../context/sync"
import { ContextUsageButton } from "./context-usage-button"
import type { MetricsMessage } from "./context-metrics"
import { decodeDirectory } from "../../pages/directory"
import { createOpenChoice } from "./open-choice"
import type { OpenOption } from "./open-in"
import { PanelToggle } from "./panel-toggle"

export const TITLEBAR_SLOT_ID = "ferncast-titlebar-right"

export function SessionHeader() {
  const params = useParams()
  const platform = usePlatform()
  const server = useServer()
  const layout = useLayout()
  const command = useCommand()
  const language = useLanguage()
  const t = language.t
  const sync = useSync()
  const sessionKey = () => (params.id ? `${params.dir}/${params.id}` : (params.dir ?? ""))
  const view = layout.view(sessionKey)
  const tabs = layout.tabs(sessionKey)
  const messages = () => ((params.id && sync.data.message[params.id]) || []) as unknown as MetricsMessage[]

  function openContext() {
    tabs.open("context")
    if (!view.reviewPanel.opened()) view.reviewPanel.open()
  }

  // Looked up when the header is created; the title bar is drawn before any page.
  const [slot, setSlot] = createSignal(document.getElementById(TITLEBAR_SLOT_ID))
  onMount(() => {
    if (!slot()) setSlot(document.getElementById(TITLEBAR_SLOT_ID))
  })

  const choice = createOpenChoice({ platform, navigatorInfo: () => navigator })
  const directory = () => decodeDirectory(params.dir)
  const canOpen = () => platform.platform === "desktop" && typeof platform.openPath === "function" && server.isLocal()

  async function openDir(id: string) {
    const dir = directory()
    if (!dir || !canOpen()) return
    const option = choice.options().find((item) => item.id === id)
    try {
      await platform.openPath(dir, option?.app)
    } catch (error) {
      showToast({ variant: "error", title: t("common.requestFailed"), description: error instanceof Error ? error.message : String(error) })
    }
  }

  return (
    <Show when={slot()}>
      {(target) => (
        <Portal mount={target()}>
          <div data-component="session-header" class="flex items-center gap-1 px-2">
            <Show when={directory() && canOpen()}>
              <div data-slot="session-header-open" class="hidden items-center xl:flex">
                <OpenSplitButton
                  current={choice.current()}
                  options={choice.options()}
                  stored={choice.stored()}
                  onOpen={(id) => void openDir(id)}
                  onChoose={(id) => choice.choose(id)}
                  t={t}
                />
              </div>
            </Show>
            <Show when={params.id}>
              <ContextUsageButton
                messages={messages()}
                providers={sync.data.provider.all}
                locale={language.locale()}
                onOpen={openContext}
                t={t}
              />
            </Show>
            <div class="hidden md:flex">
              <PanelToggle
                title={t("command.terminal.toggle")}
                keybind={command.keybind("terminal.toggle")}
                opened={view.terminal.opened()}
                controls="terminal-panel"
                icons={["layout-bottom-full", "layout-bottom", "layout-bottom-partial"]}
                onToggle={() => view.terminal.toggle()}
              />
            </div>
            <PanelToggle
              title={t("command.review.toggle")}
              keybind={command.keybind("review.toggle")}
              opened={view.reviewPanel.opened()}
              controls="review-panel"
              icons={["layout-right-full", "layout-right", "layout-right-partial"]}
              onToggle={() => view.reviewPanel.toggle()}
            />
            <PanelToggle
              title={t("command.fileTree.toggle")}
              keybind={command.keybind("fileTree.toggle")}
              opened={layout.fileTree.opened()}
              controls="file-tree-panel"
              icons={["bullet-list", "bullet-list", "bullet-list"]}
              weakWhenClosed
              onToggle={() => layout.fileTree.toggle()}
            />
          </div>
        </Portal>
      )}
    </Show>
  )
}

function OpenSplitButton(props: {
  current: OpenOption
  options: readonly OpenOption[]
  stored: string | undefined
  onOpen: (id: string) => void
  onChoose: (id: string) => void
  t: (key: string, params?: Record<string, string | number>) => string
}) {
  return (
    <div data-slot="session-header-open-split" class="flex items-center">
      <Button
        variant="ghost"
        size="small"
        aria-label={props.t("session.header.open.ariaLabel", { app: props.current.label })}
        onClick={() => props.onOpen(props.current.id)}
      >
        <AppIcon id={props.current.icon} class="size-4" alt="" />
        <span>{props.t("session.header.open.action", { app: props.current.label })}</span>
      </Button>
      <DropdownMenu placement="bottom-end" gutter={6}>
        <DropdownMenu.Trigger
          as={Button}
          variant="ghost"
          size="small"
          aria-label={props.t("session.header.open.menu")}
          data-slot="session-header-open-menu"
        >
          <Icon name="chevron-down" size="small" />
        </DropdownMenu.Trigger>
        <DropdownMenu.Portal>
          <DropdownMenu.Content>
            <DropdownMenu.Group>
              <DropdownMenu.GroupLabel>{props.t("session.header.openIn")}</DropdownMenu.GroupLabel>
              <DropdownMenu.RadioGroup value={props.stored} onChange={(id) => props.onChoose(String(id))}>
                <For each={props.options}>
                  {(option) => (
                    <DropdownMenu.RadioItem value={option.id} onSelect={() => props.onOpen(option.id)}>
                      <AppIcon id={option.icon} class="size-4" alt="" />
                      <DropdownMenu.ItemLabel>{option.label}</DropdownMenu.ItemLabel>
                      <DropdownMenu.ItemIndicator>
                        <Icon name="check-small" size="small" />
                      </DropdownMenu.ItemIndicator>
                    </DropdownMenu.RadioItem>
                  )}
                </For>
              </DropdownMenu.RadioGroup>
            </DropdownMenu.Group>
          </DropdownMenu.Content>
        </DropdownMenu.Portal>
      </DropdownMenu>
    </div>
  )
}
