// SEAMS: thin stand-ins for the contexts and components that later work provides. Each passes its
// children through, or offers only what today's callers read, and names what it stands for.
// Replacing one is a change of import where it is mounted (web/src/app.tsx, web/src/pages).

import { ToastRegion } from "@larkspan/ui/toast"
import { createSignal, type JSX } from "solid-js"
import { useSDK } from "./sdk"

type Children = { children?: JSX.Element }

// --- the router root ---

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

/**
 * Stands for the in-app `DialogSelectDirectory` (folders of a remote server); answers the chosen
 * folders, none until it exists.
 */
export function useDirectoryDialogSeam(): { choose(options: { multiple: boolean }): Promise<string[]> } {
  return { choose: async () => [] }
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
