// The periodic update check: at start (when the setting allows) and then every ten minutes; the
// first update found offers to install it and restart.

import { showToast } from "@larkspan/ui/toast"
import { createEffect, on, onCleanup } from "solid-js"
import { useLanguage } from "../../context/language"
import { type Platform, usePlatform } from "../../context/platform"
import { useSettings } from "../../context/settings"

export const UPDATE_CHECK_INTERVAL_MS = 600_000

export interface UpdateSchedulerDeps {
  check(): Promise<{ updateAvailable: boolean; version?: string; error?: string }>
  /** Shown once, for the first update found. */
  announce(version: string | undefined): void
  setInterval(callback: () => void, ms: number): unknown
  clearInterval(handle: unknown): void
}

/** Switches the periodic check on and off; a failed check shows nothing. */
export function createUpdateScheduler(deps: UpdateSchedulerDeps) {
  let timer: unknown
  let announced = false
  const run = async () => {
    const result = await deps.check().catch(() => undefined)
    if (!result || result.error !== undefined || !result.updateAvailable || announced) return
    announced = true
    deps.announce(result.version)
  }
  return {
    set(enabled: boolean) {
      if (enabled && timer === undefined) {
        void run()
        timer = deps.setInterval(() => void run(), UPDATE_CHECK_INTERVAL_MS)
      } else if (!enabled && timer !== undefined) {
        deps.clearInterval(timer)
        timer = undefined
      }
    },
    stop() {
      if (timer !== undefined) deps.clearInterval(timer)
      timer = undefined
    },
  }
}

/** Restarts only after `update()` reports an install; otherwise says it failed. */
export async function installAndRestart(platform: Pick<Platform, "update" | "restart">, fail: (message?: string) => void) {
  const installed = await platform.update().catch(() => false)
  if (!installed) return fail()
  await platform.restart().catch((error: unknown) => fail(error instanceof Error ? error.message : String(error)))
}

export function createStartupUpdateCheck() {
  const platform = usePlatform()
  const settings = useSettings()
  const language = useLanguage()
  if (!platform.updaterEnabled || typeof platform.checkUpdate !== "function") return
  const fail = (message?: string) =>
    showToast({ variant: "error", title: language.t("common.requestFailed"), description: message })
  const scheduler = createUpdateScheduler({
    check: () => platform.checkUpdate(),
    announce: (version) =>
      showToast({
        persistent: true,
        icon: "download",
        title: language.t("toast.update.title"),
        description: language.t("toast.update.description", { version: version ?? "" }),
        actions: [
          { label: language.t("toast.update.action.installRestart"), onClick: () => void installAndRestart(platform, fail) },
          { label: language.t("toast.update.action.notYet"), onClick: () => undefined },
        ],
      }),
    setInterval: (callback, ms) => setInterval(callback, ms),
    clearInterval: (handle) => clearInterval(handle as ReturnType<typeof setInterval>),
  })
  createEffect(on(settings.updates.startup, (enabled) => scheduler.set(enabled)))
  onCleanup(() => scheduler.stop())
}
