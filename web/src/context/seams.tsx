// SEAMS: thin stand-ins for the contexts and components that later work provides. Each passes its
// children through, or offers only what today's callers read, and names what it stands for.
// Replacing one is a change of import where it is mounted (web/src/app.tsx, web/src/pages).

import { Dialog } from "@larkspan/ui/dialog"
import { ToastRegion } from "@larkspan/ui/toast"
import { createContext, createSignal, type JSX, useContext } from "solid-js"
import { useSDK } from "./sdk"

type Children = { children?: JSX.Element }
const through = (props: Children) => <>{props.children}</>

// --- the router root ---

/** Stands for the Permission context (permission auto-accept). */
export const PermissionSeam = through
/** Stands for the Notification context. */
export const NotificationSeam = through

/**
 * Stands for the app shell (title bar, sidebar, the routed page in the main area). It already
 * mounts the one toast region that the shell owns.
 */
export function AppShellSeam(props: Children) {
  return (
    <div data-component="app-shell" class="flex h-dvh w-full flex-col overflow-hidden">
      {/* The title bar's right-hand slot, bare until the title bar exists; the session header
          draws its buttons into it. */}
      <div id="ferncast-titlebar-right" data-slot="titlebar-right-seam" class="flex shrink-0 justify-end" />
      <div data-slot="app-shell-main" class="relative min-h-0 flex-1">
        {props.children}
      </div>
      <ToastRegion />
    </div>
  )
}

// --- the session route ---
// Each seam below offers the members of its real context that the session page uses, with the
// real context's names and shapes; a test passes its own value through the seam's `value`.


// --- what the session command table reads of the permission work ---

/** What the session command table uses of the Permission context (edit auto-accept). */
export interface PermissionSeamValue {
  isAutoAccepting(sessionID: string, directory?: string): boolean
  toggleAutoAccept(sessionID: string, directory?: string): void
  permissionsEnabled(): boolean
}
const inertPermission: PermissionSeamValue = {
  isAutoAccepting: () => false,
  toggleAutoAccept: () => undefined,
  permissionsEnabled: () => false,
}
const PermissionSeamContext = createContext<PermissionSeamValue>(inertPermission)
/** Stands for the Permission context as the command table reads it (permissions never enabled). */
export function PermissionValueSeam(props: Children & { value?: PermissionSeamValue }) {
  return (
    <PermissionSeamContext.Provider value={props.value ?? inertPermission}>{props.children}</PermissionSeamContext.Provider>
  )
}
export const usePermissionSeam = () => useContext(PermissionSeamContext)

/**
 * Stands for the in-app `DialogSelectDirectory` (folders of a remote server); answers the chosen
 * folders, none until it exists.
 */
export function useDirectoryDialogSeam(): { choose(options: { multiple: boolean }): Promise<string[]> } {
  return { choose: async () => [] }
}

// --- provider connection dialogs ---

/**
 * Stands for `DialogConnectProvider` and `DialogSelectProvider` (connecting a provider), which
 * the unpaid model dialog opens. Neither exists yet, so both do nothing.
 */
export function useProviderDialogsSeam(): { connect(providerID: string): void; selectProvider(): void } {
  return { connect: () => undefined, selectProvider: () => undefined }
}

// --- the File context, as the palette uses it ---

/** What the palette uses of the File context (paths, the server's file search, the tree's root, loading). */
export interface PaletteFileSeamValue {
  tab(path: string): string
  pathFromTab(tab: string): string | undefined
  searchFiles(query: string): Promise<string[]>
  tree: {
    list(path: string): Promise<void>
    state(path: string): { loaded?: boolean } | undefined
    children(path: string): Array<{ path: string; type: string }>
  }
  load(path: string): Promise<void>
}

/**
 * Stands for the File context of the session route: plain "file://" tabs, the server's file
 * search and a one-level listing of the project root, straight through the directory's client.
 */
export function usePaletteFileSeam(): PaletteFileSeamValue {
  const sdk = useSDK()
  const [root, setRoot] = createSignal<{ loaded: boolean; nodes: Array<{ path: string; type: string }> }>()
  const encode = (path: string) => path.split("/").map(encodeURIComponent).join("/")
  return {
    tab: (path) => `file://${encode(path)}`,
    pathFromTab(tab) {
      if (!tab.startsWith("file://")) return undefined
      const raw = tab.slice("file://".length)
      try {
        return decodeURIComponent(raw)
      } catch {
        return raw
      }
    },
    async searchFiles(query) {
      try {
        return (await sdk.client.find.files({ query, dirs: "false" })).data
      } catch {
        return []
      }
    },
    tree: {
      async list(path) {
        if (path !== "") return
        const nodes = await sdk.client.file.list({ path: "" }).then(
          (answer) => answer.data,
          () => [],
        )
        setRoot({ loaded: true, nodes })
      },
      state: (path) => (path === "" ? root() : undefined),
      children: (path) => (path === "" ? (root()?.nodes ?? []) : []),
    },
    load: async (path) => void (await sdk.client.file.read({ path }).catch(() => undefined)),
  }
}

// --- sounds (the notifications issue) ---

/** Stands for the Notification part's sound list: ids and their label keys. */
export const SOUND_OPTIONS_SEAM: ReadonlyArray<{ id: string; label: string }> = (
  [
    ["alert", 10],
    ["bip-bop", 10],
    ["staplebops", 7],
    ["nope", 12],
    ["yup", 6],
  ] as const
).flatMap(([family, count]) =>
  Array.from({ length: count }, (_, index) => {
    const id = `${family}-${String(index + 1).padStart(2, "0")}`
    return { id, label: `sound.option.${id.replaceAll("-", "")}` }
  }),
)

/** Stands for `soundSrc`: no sound files are packed yet, so no id has a source. */
export function soundSrcSeam(_id: string | undefined): string | undefined {
  return undefined
}

/** Stands for `playSound`: plays a source once and answers what stops it; nothing without a source. */
export function playSoundSeam(src: string | undefined): (() => void) | undefined {
  if (!src || typeof Audio === "undefined") return undefined
  const audio = new Audio(src)
  audio.play().catch(() => undefined)
  return () => {
    audio.pause()
    audio.currentTime = 0
  }
}
