// Wires the send flow to the application: the route's contexts, the page's client and store, the
// worktree registry, toasts and the router.

import { showToast } from "@larkspan/ui/toast"
import { useNavigate, useParams } from "@solidjs/router"
import { worktreeReadiness } from "../../context/global-sync"
import { useLanguage } from "../../context/language"
import { useLayout } from "../../context/layout"
import { useLocal } from "../../context/local"
import { usePrompt } from "../../context/prompt"
import { useSDK } from "../../context/sdk"
import { useSync } from "../../context/sync"
import { generateID } from "./ids"
import { createPromptSubmit as createSubmitFlow, type SubmitOptions } from "./submit"

/** The longest a send waits for the frame that shows its optimistic turn. */
const PAINT_WAIT_LIMIT_MS = 100

export function createPromptSubmit(options: SubmitOptions) {
  const params = useParams()
  const navigate = useNavigate()
  const sdk = useSDK()
  const sync = useSync()
  const local = useLocal()
  const layout = useLayout()
  const prompt = usePrompt()
  const language = useLanguage()

  return createSubmitFlow(
    {
      t: language.t,
      toast: (toast) => void showToast(toast),
      client: () => sdk.client,
      directory: () => sdk.directory,
      routeDir: () => params.dir ?? "",
      sessionID: () => params.id,
      promptSession: () => prompt.session(),
      agent: () => local.agent.current()?.name,
      model: () => {
        const model = local.model.current()
        return model ? { providerID: model.provider.id, modelID: model.id } : undefined
      },
      variant: () => local.model.variant.current(),
      commands: () => sync.data.command ?? [],
      optimistic: {
        add: (input) => sync.session.optimistic.add(input),
        remove: (input) => sync.session.optimistic.remove(input),
      },
      setStatus: (sessionID, status) => sync.set("session_status", sessionID, status),
      readiness: worktreeReadiness,
      navigate: (href) => navigate(href),
      handoffTabs: (dir, id) => layout.handoff.setTabs(dir, id),
      watchConfirmation(messageID) {
        let confirmed = false
        const off = sdk.event.on("message.updated", (event) => {
          const info = (event.properties as { info?: { id?: unknown } }).info
          if (info?.id === messageID) confirmed = true
        })
        return { confirmed: () => confirmed, dispose: off }
      },
      generateID,
      now: Date.now,
      frame: (run) => void requestAnimationFrame(run),
      // A task queued from a frame's callback runs once that frame has been painted; the timer
      // sends anyway where no frame comes (a hidden window draws none).
      afterPaint: () =>
        new Promise((resolve) => {
          requestAnimationFrame(() => setTimeout(resolve, 0))
          setTimeout(resolve, PAINT_WAIT_LIMIT_MS)
        }),
    },
    options,
  )
}
