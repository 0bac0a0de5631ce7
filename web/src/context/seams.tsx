// SEAMS: thin stand-ins for the contexts and components that later work provides. Each passes its
// children through, or offers only what today's callers read, and names what it stands for.
// Replacing one is a change of import where it is mounted (web/src/app.tsx, web/src/pages).

import { createContext, createSignal, type JSX, useContext } from "solid-js"
import { useSDK } from "./sdk"

type Children = { children?: JSX.Element }
const through = (props: Children) => <>{props.children}</>

// --- the router root ---

/** Stands for the Permission context (permission auto-accept). */
export const PermissionSeam = through
/** Stands for the Notification context. */
export const NotificationSeam = through

// --- the session route ---
// Each seam below offers the members of its real context that the session page uses, with the
// real context's names and shapes; a test passes its own value through the seam's `value`.


/** A context item of the prompt: a file, with a selection and a comment when it came from one. */
export interface PromptContextItem {
  type: "file"
  path: string
  selection?: { startLine: number; endLine: number; startChar: number; endChar: number }
  comment?: string
  commentID?: string
  commentOrigin?: "review" | "file"
  preview?: string
}
/** A part of the prompt being written. */
export type PromptSeamPart =
  | { type: "text"; content: string }
  | { type: "file"; path: string; content?: string }
  | { type: "agent"; name: string; content?: string }
  | { type: "image"; filename: string; content?: string }
export interface PromptSeamValue {
  ready(): boolean
  current(): PromptSeamPart[]
  context: { add(item: PromptContextItem): void }
}
const inertPrompt: PromptSeamValue = { ready: () => false, current: () => [], context: { add: () => undefined } }
const PromptSeamContext = createContext<PromptSeamValue>(inertPrompt)
/** Stands for the Prompt context (never ready, an empty prompt). */
export function PromptSeam(props: Children & { value?: PromptSeamValue }) {
  return <PromptSeamContext.Provider value={props.value ?? inertPrompt}>{props.children}</PromptSeamContext.Provider>
}
export const usePromptSeam = () => useContext(PromptSeamContext)



// --- provider connection dialogs ---

/**
 * Stands for `DialogConnectProvider` and `DialogSelectProvider` (connecting a provider), which
 * the unpaid model dialog opens. Neither exists yet, so both do nothing.
 */
export function useProviderDialogsSeam(): { connect(providerID: string): void; selectProvider(): void } {
  return { connect: () => undefined, selectProvider: () => undefined }
}

// --- Notification and Permission, as the app shell reads them ---
// The members the shell and its session rows read, with the real contexts' names and shapes.

export interface NotificationSeamValue {
  session: {
    unseenCount(sessionID: string): number
    unseenHasError(sessionID: string): boolean
    markViewed(sessionID: string): void
  }
}
const inertNotification: NotificationSeamValue = {
  session: { unseenCount: () => 0, unseenHasError: () => false, markViewed: () => undefined },
}
/** Stands for the Notification context: nothing unseen. */
export function useNotificationSeam(): NotificationSeamValue {
  return inertNotification
}

export interface PermissionSeamValue {
  /** True when the request would be answered automatically. */
  autoResponds(request: { sessionID: string; permission?: string }, directory?: string): boolean
}
/** Stands for the Permission context: nothing is answered automatically. */
export function usePermissionSeam(): PermissionSeamValue {
  return { autoResponds: () => false }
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
