// The model selector as a dialog (the "Choose model" command).

import { Dialog, useDialog } from "@larkspan/ui/dialog"
import { useLanguage } from "../../context/language"
import { ModelList } from "./model-list"

export interface DialogSelectModelProps {
  provider?: string
}

export function DialogSelectModel(props: DialogSelectModelProps) {
  const dialog = useDialog()
  const language = useLanguage()
  return (
    <Dialog data-dialog="select-model" title={language.t("dialog.model.select.title")} action={<></>}>
      <ModelList provider={props.provider} action={<></>} onSelect={() => dialog.close()} class="min-h-0 flex-1" />
    </Dialog>
  )
}
