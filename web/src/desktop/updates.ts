// Update check and install through the updater plug-in, only when the shell enables updates.
// Failures answer that no update is available, or do nothing.

import type { PlatformOs, UpdateCheck } from "../context/platform"
import { shellCommands } from "./bindings"
import { type NativeUpdate, plugin, quietly } from "./native"

export function createUpdates(enabled: boolean, os: () => PlatformOs | undefined) {
  let downloaded: NativeUpdate | undefined

  async function checkUpdate(): Promise<UpdateCheck> {
    if (!enabled) return { updateAvailable: false }
    const update = await quietly(() => plugin("updater").check(), null)
    if (!update) return { updateAvailable: false }
    const ok = await quietly(async () => (await update.download(), true), false)
    if (!ok) return { updateAvailable: false }
    downloaded = update
    return { updateAvailable: true, version: update.version }
  }

  async function update(): Promise<void> {
    if (!enabled || !downloaded) return
    const held = downloaded
    if (os() === "windows") await quietly(() => shellCommands.killSidecar(), null)
    await quietly(() => held.install(), undefined)
  }

  return { checkUpdate, update }
}
