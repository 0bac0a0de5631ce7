// The `Platform` context: the one object through which the interface reaches native facilities
// (dialogs, links, storage, HTTP through the shell, notifications, updates, zoom, Markdown).
// The desktop entry makes it with `createPlatform` (web/src/desktop/platform.ts) and offers it
// here; tests offer a double of the same shape.

import { createSimpleContext } from "@larkspan/ui/context/create-simple-context"

export type PlatformOs = "macos" | "windows" | "linux"

export interface DirectoryPickerOptions {
  /** Allow choosing several (default false). */
  multiple?: boolean
  /** Dialog title; default the desktop text "desktop.dialog.chooseFolder". */
  title?: string
}

export interface FilePickerOptions {
  multiple?: boolean
  /** Dialog title; default the desktop text "desktop.dialog.chooseFile". */
  title?: string
}

export interface SaveFilePickerOptions {
  /** Dialog title; default the desktop text "desktop.dialog.saveFile". */
  title?: string
  defaultPath?: string
}

/** A picker's answer: a path, several paths (with `multiple`), or null when cancelled. */
export type PickerResult = string | string[] | null

/**
 * The buffered store of one settings-store file, shaped like the web's `Storage`. Writes are
 * collected for 250 ms and applied in one flush; reads see pending and in-flight writes first.
 */
export interface PlatformStorage {
  getItem(key: string): Promise<string | null>
  setItem(key: string, value: string): Promise<void>
  removeItem(key: string): Promise<void>
  clear(): Promise<void>
  key(index: number): Promise<string | null>
  getLength(): Promise<number>
  readonly length: Promise<number>
  /** Applies the pending writes now and saves the file (shares a flush already running). */
  flush(): Promise<void>
  /** False when the file could not be opened and an in-memory store stands in for it. */
  isPersistent(): Promise<boolean>
}

export interface UpdateCheck {
  updateAvailable: boolean
  version?: string
  /** Why the check failed; absent when it answered. */
  error?: string
}

export type DisplayBackend = "wayland" | "auto"

export interface Platform {
  platform: "desktop"
  os: PlatformOs | undefined
  version: string
  openDirectoryPickerDialog(options?: DirectoryPickerOptions): Promise<PickerResult>
  openFilePickerDialog(options?: FilePickerOptions): Promise<PickerResult>
  saveFilePickerDialog(options?: SaveFilePickerOptions): Promise<string | null>
  /** Opens an http, https, mailto or tel address with the system's handler; anything else and failures are ignored. */
  openLink(url: string): void
  /** Opens a file or folder, with the named application when given; failures reach the caller. */
  openPath(path: string, app?: string): Promise<void>
  back(): void
  forward(): void
  /** The buffered store of a settings-store file (default "default.dat"). */
  storage(name?: string): PlatformStorage
  /** Updates may be looked for and installed in this build. */
  updaterEnabled?: boolean
  checkUpdate(): Promise<UpdateCheck>
  /** Installs the update that `checkUpdate` downloaded; answers whether it did. */
  update(): Promise<boolean>
  restart(): Promise<void>
  notify(title: string, body?: string, href?: string): Promise<void>
  /** `fetch` carried out by the shell, with the server's credentials for the server's own origin. */
  fetch(input: RequestInfo | URL, init?: RequestInit): Promise<Response>
  getDefaultServerUrl(): Promise<string | null>
  setDefaultServerUrl(url: string | null): Promise<void>
  getDisplayBackend(): Promise<DisplayBackend | null>
  setDisplayBackend(backend: DisplayBackend): Promise<void>
  parseMarkdown(markdown: string): Promise<string>
  /** The host of the release-notes feed, a setting of the build; none turns the feed off. */
  releaseFeed?: string
  readonly webviewZoom: number
  checkAppExists(appName: string): Promise<boolean>
  readClipboardImage(): Promise<File | null>
}

const context = createSimpleContext<Platform, { value: Platform }>({
  name: "Platform",
  init: (props) => props.value,
  gate: false,
})

/** Offers the given `Platform` object to its subtree. */
export const PlatformProvider = context.provider

/** The nearest `Platform`; fails outside a provider. */
export const usePlatform = context.use
