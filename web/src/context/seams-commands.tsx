// SEAMS: the registrations of `file.open` and the terminal commands that later work makes (the
// session command table). They live apart from seams.tsx because they open the
// dialogs, which themselves read seams there.

import { useDialog } from "@larkspan/ui/dialog"
import { useParams } from "@solidjs/router"
import { DialogSelectFile } from "../components/dialog-select-file/dialog-select-file"
import { DEFAULT_TOGGLE_KEYBIND } from "../components/terminal/keys"
import { useCommand } from "./command"
import { useLanguage } from "./language"
import { useLayout } from "./layout"
import { useTerminal } from "./terminal"

/**
 * Stands for the session command table's `file.open` (the palette) and its two terminal commands;
 * mounted on the session route, inside the Terminal context.
 */
export function SessionCommandsSeam() {
  const command = useCommand()
  const language = useLanguage()
  const dialog = useDialog()
  const params = useParams()
  const layout = useLayout()
  const terminal = useTerminal()
  const view = layout.view(() => (params.id ? `${params.dir}/${params.id}` : (params.dir ?? "")))
  command.register("file-open-seam", () => [
    {
      id: "file.open",
      title: language.t("command.file.open"),
      description: language.t("palette.search.placeholder"),
      category: language.t("command.category.file"),
      keybind: "mod+f",
      slash: "open",
      onSelect: () => dialog.show(() => <DialogSelectFile />),
    },
    {
      id: "terminal.toggle",
      title: language.t("command.terminal.toggle"),
      category: language.t("command.category.terminal"),
      keybind: DEFAULT_TOGGLE_KEYBIND,
      onSelect: () => view.terminal.toggle(),
    },
    {
      id: "terminal.new",
      title: language.t("command.terminal.new"),
      category: language.t("command.category.terminal"),
      keybind: "ctrl+alt+t",
      onSelect: () => {
        if (terminal.all().length > 0) void terminal.new()
        view.terminal.open()
      },
    },
  ])
  return null
}

