// Asks before a link opens a folder that is not among the open projects: any page can send such
// a link, so the folder opens only when the person agrees.

import { Button } from "@larkspan/ui/button"
import { Dialog, type DialogControl, useDialog } from "@larkspan/ui/dialog"
import { useLanguage } from "../../context/language"

export function DialogConfirmProjectLink(props: { directory: string; onConfirm: () => void }) {
  const language = useLanguage()
  const dialog = useDialog()
  return (
    <Dialog data-dialog="confirm-project-link" title={language.t("command.project.open")} fit>
      <div class="flex flex-col gap-4 px-5 pb-5">
        <p data-slot="project-link-directory" class="font-mono text-sm break-all">
          {props.directory}
        </p>
        <div class="flex justify-end gap-2">
          <Button variant="ghost" data-action="project-link-cancel" onClick={() => dialog.close()}>
            {language.t("common.cancel")}
          </Button>
          <Button
            variant="primary"
            data-action="project-link-confirm"
            onClick={() => {
              // The answer is given before closing: closing reports it at once.
              props.onConfirm()
              dialog.close()
            }}
          >
            {language.t("command.project.open")}
          </Button>
        </div>
      </div>
    </Dialog>
  )
}

/** Shows the question for `directory`; answers whether the person agreed once the dialog has closed. */
export function confirmProjectLink(dialog: DialogControl, directory: string): Promise<boolean> {
  return new Promise<boolean>((resolve) => {
    let agreed = false
    dialog.show(
      () => <DialogConfirmProjectLink directory={directory} onConfirm={() => (agreed = true)} />,
      () => resolve(agreed),
    )
  })
}
