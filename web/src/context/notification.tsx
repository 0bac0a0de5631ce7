// The `Notification` context: what happened in sessions while the person may not have been
// looking (a turn ended, an error), kept in "notification" of the global store. Each record
// plays the chosen sound and, when the person wants one, raises a system notification.

import { createSimpleContext } from "@larkspan/ui/context/create-simple-context"
import { useLocation } from "@solidjs/router"
import { createEffect, createMemo, on, onCleanup } from "solid-js"
import { createStore, reconcile } from "solid-js/store"
import { playSound, soundSrc } from "../sounds"
import { SortedList } from "./global-sync/sorted-list"
import { useGlobalSDK } from "./global-sdk"
import { useGlobalSync } from "./global-sync"
import { useLanguage } from "./language"
import {
  buildNotificationIndex,
  markViewed,
  type NotificationRecord,
  type NotificationStore,
  notificationFor,
  pruneNotifications,
  routeTarget,
} from "./notification/logic"
import { persisted, persistTarget } from "./persist"
import { usePlatform } from "./platform"
import { useSettings } from "./settings"

export type { NotificationRecord } from "./notification/logic"

export const NOTIFICATION_RECORD = persistTarget.global("notification", ["notification.v1"])

export function createNotification(options: { now?: () => number } = {}) {
  const now = options.now ?? Date.now
  const platform = usePlatform()
  const global = useGlobalSDK()
  const sync = useGlobalSync()
  const settings = useSettings()
  const language = useLanguage()
  const location = useLocation()
  const [store, setStore, , ready] = persisted(NOTIFICATION_RECORD, createStore<NotificationStore>({ list: [] }))

  const list = (): NotificationRecord[] => (Array.isArray(store.list) ? store.list : [])

  createEffect(
    on(ready, (isReady) => {
      if (isReady) setStore("list", reconcile(pruneNotifications(list(), now())))
    }),
  )

  const index = createMemo(() => buildNotificationIndex(list()))

  function sessionInfo(directory: string, id: string) {
    const [child] = sync.child(directory, { bootstrap: false })
    const sessions = child.session ?? []
    const found = SortedList.search(sessions, id)
    return found.found ? sessions[found.index] : undefined
  }

  const off = global.event.listen(({ name: directory, details: event }) => {
    if (event.type !== "session.idle" && event.type !== "session.error") return
    if (directory === "global") return
    const outcome = notificationFor({
      directory,
      event,
      session: (id) => sessionInfo(directory, id),
      shown: routeTarget(location.pathname),
      settings: {
        notifyAgent: settings.notifications.agent(),
        notifyErrors: settings.notifications.errors(),
        soundAgent: settings.sounds.agent(),
        soundErrors: settings.sounds.errors(),
      },
      texts: {
        responseReady: language.t("notification.session.responseReady.title"),
        sessionError: language.t("notification.session.error.title"),
        errorFallback: language.t("notification.session.error.fallbackDescription"),
      },
      now: now(),
    })
    if (!outcome) return
    playSound(soundSrc(outcome.sound))
    setStore("list", reconcile(pruneNotifications([...list(), outcome.record], now())))
    if (outcome.notify) void platform.notify(outcome.notify.title, outcome.notify.body, outcome.notify.href).catch(() => undefined)
  })
  onCleanup(off)

  return {
    ready,
    session: {
      unseenCount: (id: string) => index().get(id)?.unseenCount ?? 0,
      unseenHasError: (id: string) => index().get(id)?.unseenHasError ?? false,
      markViewed(id: string) {
        if (!index().has(id)) return
        setStore("list", reconcile(markViewed(list(), id)))
      },
    },
  }
}

export type NotificationValue = ReturnType<typeof createNotification>

const context = createSimpleContext<NotificationValue>({ name: "Notification", init: () => createNotification() })

export const NotificationProvider = context.provider
export const useNotification = context.use
