import { Button } from "@larkspan/ui/button"
import { useI18n } from "@larkspan/ui/context/i18n"
import type { PermissionRequest, PermissionResponse } from "../../../sdk"
import { useData } from "../../timeline/data"
import { createSendOnce } from "./send-once"

/** The three answers to a permission request, in the row of the call that asks. */
export function PermissionActions(props: { request: PermissionRequest }) {
  const i18n = useI18n()
  const data = useData()
  const { sending, send } = createSendOnce()
  const respond = (response: PermissionResponse) =>
    void send(() => data.respondToPermission({ sessionID: props.request.sessionID, permissionID: props.request.id, response }))
  return (
    <div data-component="permission-prompt">
      <div data-slot="permission-actions">
        <Button variant="ghost" size="small" disabled={sending()} onClick={() => respond("reject")}>
          {i18n.t("ui.permission.deny")}
        </Button>
        <Button variant="secondary" size="small" disabled={sending()} onClick={() => respond("always")}>
          {i18n.t("ui.permission.allowAlways")}
        </Button>
        <Button variant="primary" size="small" disabled={sending()} onClick={() => respond("once")}>
          {i18n.t("ui.permission.allowOnce")}
        </Button>
      </div>
    </div>
  )
}
