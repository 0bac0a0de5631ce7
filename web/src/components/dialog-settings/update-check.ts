// "Check now": asks the platform, then says what it found. A failed check is reported as a
// failure, never as "up to date", and "Install and restart" restarts only after an install.

import { showToast } from "@larkspan/ui/toast"
import { createSignal } from "solid-js"
import { useLanguage } from "../../context/language"
import { usePlatform } from "../../context/platform"

export function createUpdateCheck() {
  const platform = usePlatform()
  const language = useLanguage()
  const [checking, setChecking] = createSignal(false)
  const canCheck = () => platform.updaterEnabled === true

  const failed = (message: string) =>
    showToast({ variant: "error", title: language.t("common.requestFailed"), description: message })

  async function install() {
    const installed = await platform.update().catch(() => false)
    if (!installed) return showToast({ variant: "error", title: language.t("common.requestFailed") })
    await platform.restart().catch((error: unknown) => failed(error instanceof Error ? error.message : String(error)))
  }

  async function check() {
    if (checking()) return
    setChecking(true)
    try {
      const result = await platform.checkUpdate()
      if (result.error !== undefined) failed(result.error)
      else if (!result.updateAvailable) {
        showToast({
          variant: "success",
          icon: "circle-check",
          title: language.t("settings.updates.toast.latest.title"),
          description: language.t("settings.updates.toast.latest.description"),
        })
      } else {
        showToast({
          persistent: true,
          icon: "download",
          title: language.t("toast.update.title"),
          description: language.t("toast.update.description", { version: result.version ?? "" }),
          actions: [
            ...(platform.updaterEnabled
              ? [{ label: language.t("toast.update.action.installRestart"), onClick: () => void install() }]
              : []),
            { label: language.t("toast.update.action.notYet"), onClick: () => undefined },
          ],
        })
      }
    } catch (error) {
      failed(error instanceof Error ? error.message : String(error))
    } finally {
      setChecking(false)
    }
  }

  return { checking, canCheck, check }
}
