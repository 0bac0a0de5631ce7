// The confirmations of deleting and resetting a workspace. Each first asks the server whether the
// workspace has unmerged changes; the confirm button waits for that answer.

import { Button } from "@larkspan/ui/button"
import { Dialog, useDialog } from "@larkspan/ui/dialog"
import { createResource, Show } from "solid-js"
import { useGlobalSDK } from "../../context/global-sdk"
import { useLanguage } from "../../context/language"
import { activeSessionCount, resetArchiveText } from "./workspace-actions"
import { lastSegment } from "./workspace-order"

type Status = "checking" | "error" | "dirty" | "clean"

function createStatus(directory: string) {
  const sdk = useGlobalSDK()
  const [status] = createResource<Exclude<Status, "checking">>(() =>
    sdk.client.file.status({ directory }).then(
      (answer) => (answer.data.length > 0 ? "dirty" : "clean"),
      () => "error",
    ),
  )
  return (): Status => status() ?? "checking"
}

function StatusLine(props: { status: Status }) {
  const language = useLanguage()
  return <span data-slot="workspace-status">{language.t(`workspace.status.${props.status}`)}</span>
}

/** Cancel, and the confirm button that waits for the status check. */
function ConfirmActions(props: { action: string; label: string; status: Status; onConfirm: () => void }) {
  const language = useLanguage()
  const dialog = useDialog()
  return (
    <div class="flex justify-end gap-2">
      <Button variant="ghost" onClick={() => dialog.close()}>
        {language.t("common.cancel")}
      </Button>
      <Button
        variant="primary"
        data-action={props.action}
        disabled={props.status === "checking"}
        onClick={() => {
          dialog.close()
          props.onConfirm()
        }}
      >
        {props.label}
      </Button>
    </div>
  )
}

export function DialogDeleteWorkspace(props: { directory: string; onConfirm: () => void }) {
  const language = useLanguage()
  const status = createStatus(props.directory)
  return (
    <Dialog title={language.t("workspace.delete.title")} fit data-component="dialog-delete-workspace">
      <div class="flex flex-col gap-3 px-4 pb-4">
        <p>{language.t("workspace.delete.confirm", { name: lastSegment(props.directory) })}</p>
        <StatusLine status={status()} />
        <ConfirmActions action="workspace-delete-confirm" label={language.t("workspace.delete.button")} status={status()} onConfirm={props.onConfirm} />
      </div>
    </Dialog>
  )
}

export function DialogResetWorkspace(props: { directory: string; onConfirm: () => void }) {
  const language = useLanguage()
  const sdk = useGlobalSDK()
  const status = createStatus(props.directory)
  const [sessions] = createResource(
    () => (status() === "checking" || status() === "error" ? undefined : props.directory),
    (directory) =>
      sdk.client.session.list({ directory, roots: true }).then(
        (answer) => answer.data,
        () => [],
      ),
  )
  const archiveLine = () => {
    const list = sessions()
    if (!list) return ""
    const text = resetArchiveText(activeSessionCount(list))
    return language.t(text.key, text.count === undefined ? undefined : { count: text.count })
  }
  return (
    <Dialog title={language.t("workspace.reset.title")} fit data-component="dialog-reset-workspace">
      <div class="flex flex-col gap-3 px-4 pb-4">
        <p>{language.t("workspace.reset.confirm", { name: lastSegment(props.directory) })}</p>
        <p class="text-sm opacity-80">
          <StatusLine status={status()} />{" "}
          <Show when={archiveLine()}>
            <span data-slot="workspace-reset-archived">{archiveLine()}</span>{" "}
          </Show>
          {language.t("workspace.reset.note")}
        </p>
        <ConfirmActions action="workspace-reset-confirm" label={language.t("workspace.reset.button")} status={status()} onConfirm={props.onConfirm} />
      </div>
    </Dialog>
  )
}
