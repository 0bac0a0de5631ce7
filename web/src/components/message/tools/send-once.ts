// One answer per request: while an answer is in flight, further answers are ignored; a failure
// shows the "Request failed" toast and leaves the request (and what the user chose) in place.

import { useI18n } from "@larkspan/ui/context/i18n"
import { showToast } from "@larkspan/ui/toast"
import { createSignal } from "solid-js"
import { errorText } from "../../../pages/session/session-list"

export function createSendOnce() {
  const i18n = useI18n()
  const [sending, setSending] = createSignal(false)
  async function send(action: () => unknown): Promise<void> {
    if (sending()) return
    setSending(true)
    try {
      await action()
    } catch (error) {
      showToast({ variant: "error", title: i18n.t("common.requestFailed"), description: errorText(error, String(error)) })
    } finally {
      setSending(false)
    }
  }
  return { sending, send }
}
