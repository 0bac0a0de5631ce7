// Typed access to the plug-ins' page APIs that the platform installs on `window.__PLATFORM__`.
// Only the members the bridge uses are described here.

import { platformGlobal, type UnlistenFn } from "./page-api"

export interface NativeStore {
  get(key: string): Promise<unknown>
  set(key: string, value: unknown): Promise<unknown>
  delete(key: string): Promise<unknown>
  clear(): Promise<unknown>
  keys(): Promise<string[]>
  length(): Promise<number>
  save(): Promise<unknown>
}

export interface NativeWindow {
  show(): Promise<unknown>
  unminimize(): Promise<unknown>
  setFocus(): Promise<unknown>
  isFocused(): Promise<boolean>
}

export interface NativeUpdate {
  version: string
  download(onEvent?: (event: unknown) => void): Promise<unknown>
  install(): Promise<unknown>
}

export interface NativeImage {
  rgba(): Promise<Uint8Array>
  size(): Promise<{ width: number; height: number }>
}

export interface NativePlugins {
  store: { load(path: string): Promise<NativeStore> }
  http: { fetch(input: RequestInfo | URL, init?: RequestInit): Promise<Response> }
  opener: {
    openUrl(url: string, openWith?: string): Promise<unknown>
    openPath(path: string, openWith?: string): Promise<unknown>
  }
  dialog: {
    open(options: Record<string, unknown>): Promise<string | string[] | null>
    save(options: Record<string, unknown>): Promise<string | null>
  }
  window: { getCurrent(): NativeWindow }
  webview: { setZoom(factor: number): Promise<unknown> }
  os: { type(): Promise<string> }
  notification: {
    isPermissionGranted(): Promise<boolean>
    requestPermission(): Promise<string>
    sendNotification(options: { title: string; body?: string }): Promise<unknown>
  }
  updater: { check(): Promise<NativeUpdate | null> }
  process: { relaunch(): Promise<unknown> }
  "clipboard-manager": { readImage(): Promise<NativeImage | null> }
  "deep-link": {
    getCurrent(): Promise<string[] | null>
    onOpenUrl(handler: (urls: string[]) => void): Promise<UnlistenFn>
  }
}

/** A plug-in's page API; throws when the platform or the plug-in is missing. */
export function plugin<K extends keyof NativePlugins>(name: K): NativePlugins[K] {
  const api = platformGlobal()[name]
  if (!api) throw new Error(`The platform plug-in "${name}" is not available`)
  return api as NativePlugins[K]
}

/** Runs a native call whose failure does not matter: neither throws nor logs; failures give `fallback`. */
export async function quietly<T>(call: () => Promise<T> | T, fallback: T): Promise<T> {
  try {
    return await call()
  } catch {
    return fallback
  }
}

/** The page-wide global the shell's start-up script creates; made here when missing. */
export interface FerncastGlobal {
  updaterEnabled?: boolean
  /** The release-notes feed's host, a setting of the build. */
  releaseFeed?: string
  deepLinks?: string[]
  serverPassword?: string
}

declare global {
  interface Window {
    __FERNCAST__?: FerncastGlobal
  }
}

export function ferncastGlobal(): FerncastGlobal {
  window.__FERNCAST__ ??= {}
  return window.__FERNCAST__
}
