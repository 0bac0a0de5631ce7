// The session's commands: registered with the Command context under "session" while the session
// page is mounted, so that they show in the palette and the shortcut settings, run from their
// keybinds and, where they have one, from a slash command. The table is rebuilt whenever what it
// reads changes (titles follow the language, the sharing pair follows the configuration).

import { useDialog } from "@larkspan/ui/dialog"
import { showToast } from "@larkspan/ui/toast"
import type { Navigator, Params } from "@solidjs/router"
import { copyText } from "../../components/clipboard/copy-text"
import { DialogSelectFile } from "../../components/dialog-select-file/dialog-select-file"
import { DialogSelectMcp, DialogSelectModel } from "../../components/model"
import { DEFAULT_TOGGLE_KEYBIND } from "../../components/terminal/keys"
import { useCommand, type CommandOption } from "../../context/command"
import { useFile } from "../../context/file"
import { useLanguage } from "../../context/language"
import type { useLayout } from "../../context/layout"
import { useLocal } from "../../context/local"
import { useSDK } from "../../context/sdk"
import { usePermission } from "../../context/permission"
import { usePrompt } from "../../context/prompt"
import { DialogFork } from "../../components/prompt/dialog-fork"
import { extractPromptFromParts } from "../../components/prompt/extract"
import { useSync } from "../../context/sync"
import { useTerminal } from "../../context/terminal"
import type { Session, SessionStatus, UserMessage } from "../../sdk"
import { canAddSelectionContext, combineCommandSections, sharingDisabled } from "./command-table"
import { createHistoryCommands } from "./history-commands"
import { selectionFromLines, type PromptSelection } from "./selection"
import { createShareCommands } from "./share-commands"

type Layout = ReturnType<typeof useLayout>

export interface SessionCommandsInput {
  params: Params
  navigate: Navigator
  /** The session key's tabs and view. */
  tabs: ReturnType<Layout["tabs"]>
  view: ReturnType<Layout["view"]>
  info: () => Session | undefined
  status: () => SessionStatus
  userMessages: () => UserMessage[]
  visibleUserMessages: () => UserMessage[]
  activeMessage: () => UserMessage | undefined
  /** Shows every file in the file tree rather than the changed ones. */
  showAllFiles: () => void
  navigateMessageByOffset: (offset: number) => void
  setExpanded: (id: string, value: boolean | ((old: boolean) => boolean)) => void
  setActiveMessage: (message: UserMessage | undefined) => void
  addSelectionToContext: (path: string, selection: PromptSelection) => void
  focusInput: () => void
  /** Toggles the Layout's file tree. */
  toggleFileTree: () => void
}

export function useSessionCommands(input: SessionCommandsInput) {
  const command = useCommand()
  const dialog = useDialog()
  const file = useFile()
  const language = useLanguage()
  const local = useLocal()
  const permission = usePermission()
  const prompt = usePrompt()
  const sdk = useSDK()
  const sync = useSync()
  const terminal = useTerminal()
  const t = language.t

  const sessionID = () => input.params.id
  const toast = (options: Parameters<typeof showToast>[0]) => void showToast(options)

  const history = createHistoryCommands({
    client: () => sdk.client,
    sessionID,
    status: () => input.status().type,
    userMessages: input.userMessages,
    revertPoint: () => input.info()?.revert?.messageID,
    promptOf(message) {
      const parts = sync.data.part[message.id]
      return parts ? extractPromptFromParts(parts, { directory: sdk.directory, attachmentName: t("common.attachment") }) : undefined
    },
    setPrompt: (parts) => prompt.set(parts),
    resetPrompt: () => prompt.reset(),
    setActiveMessage: input.setActiveMessage,
    model() {
      const current = local.model.current()
      return current ? { id: current.id, providerID: current.provider.id } : undefined
    },
    toast,
    t,
  })

  const sharing = createShareCommands({
    client: () => sdk.client,
    sessionID,
    shareUrl: () => input.info()?.share?.url,
    copy: copyText,
    toast,
    t,
  })

  const unlessSession = () => !sessionID()
  const withoutPrompts = () => !sessionID() || input.visibleUserMessages().length === 0

  function addSelection() {
    const active = input.tabs.active()
    const path = active === undefined ? undefined : file.pathFromTab(active)
    if (path === undefined) return
    const range = file.selectedLines(path)
    if (!range) {
      toast({ title: t("toast.context.noLineSelection.title"), description: t("toast.context.noLineSelection.description") })
      return
    }
    input.addSelectionToContext(path, selectionFromLines(range))
  }

  function toggleAutoAccept() {
    const id = sessionID()
    if (!id) return
    const on = !permission.isAutoAccepting(id, sdk.directory)
    permission.toggleAutoAccept(id, sdk.directory)
    toast({
      variant: "success",
      title: t(on ? "toast.permissions.autoaccept.on.title" : "toast.permissions.autoaccept.off.title"),
      description: t(on ? "toast.permissions.autoaccept.on.description" : "toast.permissions.autoaccept.off.description"),
    })
  }

  const newSession = (): CommandOption[] => [
    {
      id: "session.new",
      title: t("command.session.new"),
      category: t("command.category.session"),
      keybind: "mod+shift+s",
      slash: "new",
      onSelect: () => input.navigate(`/${input.params.dir ?? ""}/session`),
    },
  ]

  const files = (): CommandOption[] => [
    {
      id: "file.open",
      title: t("command.file.open"),
      description: t("palette.search.placeholder"),
      category: t("command.category.file"),
      keybind: "mod+f",
      slash: "open",
      onSelect: () => dialog.show(() => <DialogSelectFile onOpenFile={() => input.showAllFiles()} />),
    },
    {
      id: "tab.close",
      title: t("command.tab.close"),
      category: t("command.category.file"),
      keybind: "mod+w",
      disabled: !input.tabs.active(),
      onSelect() {
        const active = input.tabs.active()
        if (active) input.tabs.close(active)
      },
    },
  ]

  const context = (): CommandOption[] => [
    {
      id: "context.addSelection",
      title: t("command.context.addSelection"),
      description: t("command.context.addSelection.description"),
      category: t("command.category.context"),
      keybind: "mod+shift+l",
      disabled: !canAddSelectionContext({
        active: input.tabs.active(),
        pathFromTab: file.pathFromTab,
        selectedLines: file.selectedLines,
      }),
      onSelect: addSelection,
    },
  ]

  const view = (): CommandOption[] => [
    {
      id: "terminal.toggle",
      title: t("command.terminal.toggle"),
      description: "",
      category: t("command.category.view"),
      keybind: DEFAULT_TOGGLE_KEYBIND,
      slash: "terminal",
      onSelect: () => input.view.terminal.toggle(),
    },
    {
      id: "review.toggle",
      title: t("command.review.toggle"),
      description: "",
      category: t("command.category.view"),
      keybind: "mod+shift+r",
      onSelect: () => input.view.reviewPanel.toggle(),
    },
    {
      id: "fileTree.toggle",
      title: t("command.fileTree.toggle"),
      description: "",
      category: t("command.category.view"),
      keybind: "mod+\\",
      onSelect: () => input.toggleFileTree(),
    },
    {
      id: "input.focus",
      title: t("command.input.focus"),
      category: t("command.category.view"),
      keybind: "ctrl+l",
      onSelect: () => input.focusInput(),
    },
    {
      id: "terminal.new",
      title: t("command.terminal.new"),
      description: t("command.terminal.new.description"),
      category: t("command.category.terminal"),
      keybind: "ctrl+alt+t",
      onSelect() {
        // An empty panel creates its first terminal itself when it opens.
        if (terminal.all().length > 0) void terminal.new()
        input.view.terminal.open()
      },
    },
    {
      id: "steps.toggle",
      title: t("command.steps.toggle"),
      description: t("command.steps.toggle.description"),
      category: t("command.category.view"),
      keybind: "mod+e",
      slash: "steps",
      disabled: unlessSession(),
      onSelect() {
        const message = input.activeMessage()
        if (message) input.setExpanded(message.id, (old) => !old)
      },
    },
  ]

  const messages = (): CommandOption[] => [
    {
      id: "message.previous",
      title: t("command.message.previous"),
      description: t("command.message.previous.description"),
      category: t("command.category.session"),
      keybind: "mod+arrowup",
      disabled: unlessSession(),
      onSelect: () => input.navigateMessageByOffset(-1),
    },
    {
      id: "message.next",
      title: t("command.message.next"),
      description: t("command.message.next.description"),
      category: t("command.category.session"),
      keybind: "mod+arrowdown",
      disabled: unlessSession(),
      onSelect: () => input.navigateMessageByOffset(1),
    },
  ]

  const modelAndAgent = (): CommandOption[] => [
    {
      id: "model.choose",
      title: t("command.model.choose"),
      description: t("command.model.choose.description"),
      category: t("command.category.model"),
      keybind: "mod+'",
      slash: "model",
      onSelect: () => dialog.show(() => <DialogSelectModel />),
    },
    {
      id: "mcp.toggle",
      title: t("command.mcp.toggle"),
      description: t("command.mcp.toggle.description"),
      category: t("command.category.mcp"),
      keybind: "mod+;",
      slash: "mcp",
      onSelect: () => dialog.show(() => <DialogSelectMcp />),
    },
    {
      id: "agent.cycle",
      title: t("command.agent.cycle"),
      description: t("command.agent.cycle.description"),
      category: t("command.category.agent"),
      keybind: "mod+.",
      slash: "agent",
      onSelect: () => local.agent.move(1),
    },
    {
      id: "agent.cycle.reverse",
      title: t("command.agent.cycle.reverse"),
      description: t("command.agent.cycle.reverse.description"),
      category: t("command.category.agent"),
      keybind: "shift+mod+.",
      onSelect: () => local.agent.move(-1),
    },
    {
      id: "model.variant.cycle",
      title: t("command.model.variant.cycle"),
      description: t("command.model.variant.cycle.description"),
      category: t("command.category.model"),
      keybind: "shift+mod+d",
      onSelect: () => local.model.variant.cycle(),
    },
  ]

  const permissions = (): CommandOption[] => {
    const id = sessionID()
    const accepting = id !== undefined && permission.isAutoAccepting(id, sdk.directory)
    return [
      {
        id: "permissions.autoaccept",
        title: t(accepting ? "command.permissions.autoaccept.disable" : "command.permissions.autoaccept.enable"),
        category: t("command.category.permissions"),
        keybind: "mod+shift+a",
        disabled: !id || !permission.permissionsEnabled(),
        onSelect: toggleAutoAccept,
      },
    ]
  }

  const sessionHistory = (): CommandOption[] => [
    {
      id: "session.undo",
      title: t("command.session.undo"),
      description: t("command.session.undo.description"),
      category: t("command.category.session"),
      slash: "undo",
      disabled: withoutPrompts(),
      onSelect: () => void history.undo(),
    },
    {
      id: "session.redo",
      title: t("command.session.redo"),
      description: t("command.session.redo.description"),
      category: t("command.category.session"),
      slash: "redo",
      disabled: !sessionID() || !input.info()?.revert?.messageID,
      onSelect: () => void history.redo(),
    },
    {
      id: "session.compact",
      title: t("command.session.compact"),
      description: t("command.session.compact.description"),
      category: t("command.category.session"),
      slash: "compact",
      disabled: withoutPrompts(),
      onSelect: () => void history.compact(),
    },
    {
      id: "session.fork",
      title: t("command.session.fork"),
      description: t("command.session.fork.description"),
      category: t("command.category.session"),
      slash: "fork",
      disabled: withoutPrompts(),
      onSelect: () => dialog.show(() => <DialogFork />),
    },
  ]

  const share = (): CommandOption[] => {
    if (sharingDisabled(sync.data.config)) return []
    const shared = Boolean(input.info()?.share?.url)
    return [
      {
        id: "session.share",
        // The two texts of the shared state are English only.
        title: shared ? "Copy share link" : t("command.session.share"),
        description: shared ? "Copy share URL to clipboard" : t("command.session.share.description"),
        category: t("command.category.session"),
        slash: "share",
        disabled: unlessSession(),
        onSelect: () => void sharing.share(),
      },
      {
        id: "session.unshare",
        title: t("command.session.unshare"),
        description: t("command.session.unshare.description"),
        category: t("command.category.session"),
        slash: "unshare",
        disabled: !sessionID() || !shared,
        onSelect: () => void sharing.unshare(),
      },
    ]
  }

  command.register("session", () =>
    combineCommandSections([
      newSession(),
      files(),
      context(),
      view(),
      messages(),
      modelAndAgent(),
      permissions(),
      sessionHistory(),
      share(),
    ]),
  )
}
