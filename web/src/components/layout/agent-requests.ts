// The shell's side of the event stream: readiness of new workspaces, and the toasts, sounds and
// system notifications of permission requests and questions that wait for the person.

import { showToast, toaster } from "@larkspan/ui/toast"
import { useNavigate } from "@solidjs/router"
import { createEffect, on, onCleanup, untrack } from "solid-js"
import { useGlobalSDK } from "../../context/global-sdk"
import { SortedList, useGlobalSync, worktreeReadiness } from "../../context/global-sync"
import { useLanguage } from "../../context/language"
import { usePlatform } from "../../context/platform"
import { useNotification } from "../../context/notification"
import { usePermission } from "../../context/permission"
import { playSound, soundSrc } from "../../sounds"
import { useSettings } from "../../context/settings"
import { encodeDirectory } from "../../pages/directory"
import type { PermissionRequest, Session } from "../../sdk"
import type { ShellValue } from "./shell"
import { createRequestMemory, isLookingAt } from "./shell-logic"
import { lastSegment } from "../sidebar/workspace-order"

export function createAgentRequestNotices(shell: ShellValue) {
  const sdk = useGlobalSDK()
  const sync = useGlobalSync()
  const language = useLanguage()
  const platform = usePlatform()
  const settings = useSettings()
  const navigate = useNavigate()
  const permission = usePermission()
  const notification = useNotification()
  const memory = createRequestMemory(() => Date.now())
  const toasts = new Map<string, number>()

  const findSession = (directory: string, id: string): Session | undefined => {
    const [store] = sync.child(directory, { bootstrap: false })
    const found = SortedList.search(store.session, id, (session) => session.id)
    return found.found ? store.session[found.index] : undefined
  }

  const dismiss = (key: string) => {
    const toast = toasts.get(key)
    if (toast !== undefined) toaster.dismiss(toast)
    toasts.delete(key)
    memory.forget(key)
  }

  function onRequest(directory: string, kind: "permission" | "question", request: Record<string, unknown>) {
    const sessionID = typeof request.sessionID === "string" ? request.sessionID : undefined
    if (!sessionID) return
    if (kind === "permission" && permission.autoResponds(request as unknown as PermissionRequest, directory)) return
    const key = `${directory}:${sessionID}`
    if (!memory.admit(key)) return
    const session = findSession(directory, sessionID)
    const description = language.t(`notification.${kind}.description`, {
      sessionTitle: session?.title || language.t("command.session.new"),
      projectName: lastSegment(directory),
    })
    const title = language.t(`notification.${kind}.title`)
    const link = `/${encodeDirectory(directory)}/session/${sessionID}`
    if (kind === "permission") {
      playSound(soundSrc(settings.sounds.permissions()))
      if (settings.notifications.permissions()) void platform.notify(title, description, link).catch(() => undefined)
    } else if (settings.notifications.agent()) {
      void platform.notify(title, description, link).catch(() => undefined)
    }
    const route = untrack(shell.route)
    if (isLookingAt(route, { directory, sessionID, parentID: session?.parentID })) return
    const previous = toasts.get(key)
    if (previous !== undefined) toaster.dismiss(previous)
    toasts.set(
      key,
      showToast({
        persistent: true,
        icon: kind === "permission" ? "checklist" : "bubble-5",
        title,
        description,
        actions: [
          { label: language.t("notification.action.goToSession"), onClick: () => navigate(link) },
          { label: language.t("common.dismiss"), onClick: () => undefined },
        ],
      }),
    )
  }

  const stop = sdk.event.listen(({ name: directory, details }) => {
    const properties = (details?.properties ?? {}) as Record<string, unknown>
    switch (details?.type) {
      case "worktree.ready":
        shell.setBusy(directory, false)
        worktreeReadiness.ready(directory)
        break
      case "worktree.failed": {
        shell.setBusy(directory, false)
        const message = typeof properties.message === "string" && properties.message ? properties.message : language.t("common.requestFailed")
        worktreeReadiness.failed(directory, message)
        break
      }
      case "permission.asked":
        onRequest(directory, "permission", properties)
        break
      case "question.asked":
        onRequest(directory, "question", properties)
        break
    }
  })
  onCleanup(stop)

  // Opening a session clears its notices and those of its sub-agents.
  createEffect(
    on(
      () => [shell.route().directory, shell.route().sessionID] as const,
      ([directory, sessionID]) => {
        if (!directory || !sessionID) return
        dismiss(`${directory}:${sessionID}`)
        const [store] = sync.child(directory, { bootstrap: false })
        for (const session of store.session) if (session.parentID === sessionID) dismiss(`${directory}:${session.id}`)
        notification.session.markViewed(sessionID)
      },
    ),
  )
}
