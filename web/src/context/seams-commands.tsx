// SEAMS: the registration of `settings.open` that later work makes (the app shell). It lives apart
// from seams.tsx because it opens the settings dialog, which itself reads seams there.

import { useDialog } from "@larkspan/ui/dialog"
import { DialogSettings } from "../components/dialog-settings/dialog-settings"
import { useProviderDialogs } from "../components/dialog-select-provider/use-provider-dialogs"
import { useCommand } from "./command"
import { useLanguage } from "./language"

/**
 * Stands for the app shell's registration of `settings.open` (it opens the settings dialog) and
 * `provider.connect` (the provider list);
 * mounted inside the Command context.
 */
export function AppCommandsSeam() {
  const command = useCommand()
  const language = useLanguage()
  const dialog = useDialog()
  const providerDialogs = useProviderDialogs()
  command.register("settings-seam", () => [
    {
      id: "settings.open",
      title: language.t("command.settings.open"),
      category: language.t("command.category.settings"),
      keybind: "mod+comma",
      onSelect: () => dialog.show(() => <DialogSettings />),
    },
    {
      id: "provider.connect",
      title: language.t("command.provider.connect"),
      category: language.t("command.category.provider"),
      onSelect: () => providerDialogs.selectProvider(),
    },
  ])
  return null
}
