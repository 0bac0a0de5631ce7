// `createPlatform`: the desktop `Platform`, the one object through which the interface reaches
// the shell's native facilities.

import type { Accessor } from "solid-js"
import type { Platform, PlatformOs } from "../context/platform"
import { shellCommands } from "./bindings"
import { readClipboardImage } from "./clipboard-image"
import { openDirectoryPickerDialog, openFilePickerDialog, saveFilePickerDialog } from "./dialogs"
import { createShellFetch } from "./http"
import { openLink } from "./links"
import { ferncastGlobal, plugin, quietly } from "./native"
import { notify } from "./notify"
import { storageFor } from "./storage"
import { createUpdates } from "./updates"
import { webviewZoom } from "./zoom"

export const FRONT_END_VERSION = "1.1.53"

/** Read once, when the bridge loads: whether the shell lets the interface look for updates. */
const updaterEnabled = typeof window !== "undefined" && window.__FERNCAST__?.updaterEnabled === true

/** The release-notes feed's host that the shell's start-up script set; none when it set nothing usable. */
function releaseFeedHost(): string | undefined {
  const host = typeof window === "undefined" ? undefined : window.__FERNCAST__?.releaseFeed
  return typeof host === "string" && host !== "" ? host : undefined
}

const KNOWN_OS = new Set<string>(["macos", "windows", "linux"])

/** The operating system as the OS plug-in reports it; undefined for any other answer or a failure. */
export async function detectOs(): Promise<PlatformOs | undefined> {
  const type = await quietly(() => plugin("os").type(), undefined)
  return typeof type === "string" && KNOWN_OS.has(type) ? (type as PlatformOs) : undefined
}

export interface PlatformOptions {
  os: PlatformOs | undefined
  /** The server the shell answered, and its password (null when there is none yet). */
  serverUrl: Accessor<string | null>
  serverPassword: Accessor<string | null>
}

export function createPlatform(options: PlatformOptions): Platform {
  const updates = createUpdates(updaterEnabled, () => options.os)
  return {
    platform: "desktop",
    os: options.os,
    version: FRONT_END_VERSION,
    openDirectoryPickerDialog,
    openFilePickerDialog,
    saveFilePickerDialog,
    openLink,
    async openPath(path, app) {
      await plugin("opener").openPath(path, app)
    },
    back: () => window.history.back(),
    forward: () => window.history.forward(),
    storage: (name) => storageFor(name),
    updaterEnabled,
    checkUpdate: updates.checkUpdate,
    update: updates.update,
    async restart() {
      await quietly(() => shellCommands.killSidecar(), null)
      await plugin("process").relaunch()
    },
    notify: (title, body) => notify(title, body),
    fetch: createShellFetch({ url: options.serverUrl, password: options.serverPassword }),
    getDefaultServerUrl: () => quietly(() => shellCommands.getDefaultServerUrl(), null),
    async setDefaultServerUrl(url) {
      await shellCommands.setDefaultServerUrl(url)
    },
    getDisplayBackend: () => quietly(() => shellCommands.getDisplayBackend(), null),
    async setDisplayBackend(backend) {
      await quietly(() => shellCommands.setDisplayBackend(backend), null)
    },
    parseMarkdown: (markdown) => shellCommands.parseMarkdownCommand(markdown),
    get webviewZoom() {
      return webviewZoom()
    },
    checkAppExists: (appName) => shellCommands.checkAppExists(appName),
    readClipboardImage,
    releaseFeed: releaseFeedHost(),
  }
}

/** Records the answered password on the page global (absent when there is none), for the terminal. */
export function publishServerPassword(password: string | null): void {
  const global = ferncastGlobal()
  if (password === null) delete global.serverPassword
  else global.serverPassword = password
}
