// Update check and install through the updater plug-in, only when the shell enables updates.
// A failed check answers that no update is available together with the failure's text, so
// that a person who asked is told; the periodic check ignores it.

import type { PlatformOs, UpdateCheck } from "../context/platform"
import { shellCommands } from "./bindings"
import { type NativeUpdate, plugin, quietly } from "./native"

function messageOf(error: unknown): string {
  if (error instanceof Error && error.message) return error.message
  return typeof error === "string" && error ? error : String(error)
}

export function createUpdates(enabled: boolean, os: () => PlatformOs | undefined) {
  let downloaded: NativeUpdate | undefined

  async function checkUpdate(): Promise<UpdateCheck> {
    if (!enabled) return { updateAvailable: false }
    let update: NativeUpdate | null
    try {
      update = await plugin("updater").check()
    } catch (error) {
      return { updateAvailable: false, error: messageOf(error) }
    }
    if (!update) return { updateAvailable: false }
    try {
      await update.download()
    } catch (error) {
      return { updateAvailable: false, error: messageOf(error) }
    }
    downloaded = update
    return { updateAvailable: true, version: update.version }
  }

  /** Installs the downloaded update; answers whether it did, so that a restart follows only then. */
  async function update(): Promise<boolean> {
    if (!enabled || !downloaded) return false
    const held = downloaded
    if (os() === "windows") await quietly(() => shellCommands.killSidecar(), null)
    return quietly(async () => (await held.install(), true), false)
  }

  return { checkUpdate, update }
}
