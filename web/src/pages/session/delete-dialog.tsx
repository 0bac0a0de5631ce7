// Asks before a session is deleted for good.

import { Button } from "@larkspan/ui/button"
import { Dialog, useDialog } from "@larkspan/ui/dialog"
import { useLanguage } from "../../context/language"
import { useSync } from "../../context/sync"
import { useSessionActions } from "./actions-context"

export interface DialogDeleteSessionProps {
  sessionID: string
}

export function DialogDeleteSession(props: DialogDeleteSessionProps) {
  const language = useLanguage()
  const dialog = useDialog()
  const sync = useSync()
  const actions = useSessionActions()
  const name = () => sync.session.get(props.sessionID)?.title || language.t("command.session.new")
  let running = false

  async function confirm() {
    if (running) return
    running = true
    try {
      await actions.deleteSession(props.sessionID)
    } finally {
      dialog.close()
    }
  }

  return (
    <Dialog title={language.t("session.delete.title")} fit data-dialog="delete-session">
      <div class="flex flex-col gap-4 px-5 pb-5">
        <p class="text-sm">{language.t("session.delete.confirm", { name: name() })}</p>
        <div class="flex justify-end gap-2">
          <Button variant="ghost" size="large" onClick={() => dialog.close()}>
            {language.t("common.cancel")}
          </Button>
          <Button variant="primary" size="large" onClick={() => void confirm()}>
            {language.t("session.delete.button")}
          </Button>
        </div>
      </div>
    </Dialog>
  )
}
