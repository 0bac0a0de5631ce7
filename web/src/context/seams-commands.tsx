// SEAMS: the registrations of `settings.open` and `file.open` that later work makes (the app
// shell and the session command table). They live apart from seams.tsx because they open the
// dialogs, which themselves read seams there.

import { useDialog } from "@larkspan/ui/dialog"
import { DialogSelectFile } from "../components/dialog-select-file/dialog-select-file"
import { DialogSettings } from "../components/dialog-settings/dialog-settings"
import { useCommand } from "./command"
import { useLanguage } from "./language"

/**
 * Stands for the app shell's registration of `settings.open` (it opens the settings dialog);
 * mounted inside the Command context.
 */
export function AppCommandsSeam() {
  const command = useCommand()
  const language = useLanguage()
  const dialog = useDialog()
  command.register("settings-seam", () => [
    {
      id: "settings.open",
      title: language.t("command.settings.open"),
      category: language.t("command.category.settings"),
      keybind: "mod+comma",
      onSelect: () => dialog.show(() => <DialogSettings />),
    },
  ])
  return null
}

/** Stands for the session command table's `file.open` (the palette); mounted on the session route. */
export function SessionCommandsSeam() {
  const command = useCommand()
  const language = useLanguage()
  const dialog = useDialog()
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
  ])
  return null
}

