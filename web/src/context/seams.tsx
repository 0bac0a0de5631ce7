// SEAMS: thin stand-ins for the contexts and components that later work provides. Each passes its
// children through, or offers only what today's callers read, and names what it stands for.
// Replacing one is a change of import where it is mounted (web/src/app.tsx, web/src/pages).

import { createSignal } from "solid-js"
import { useSDK } from "./sdk"

// --- the File context, as the palette uses it ---

/** What the palette uses of the File context (paths, the server's file search, the tree's root, loading). */
export interface PaletteFileSeamValue {
  tab(path: string): string
  pathFromTab(tab: string): string | undefined
  /** At most `limit` paths when given; a failed search rejects, so that it is not taken for "none". */
  searchFiles(query: string, limit?: number): Promise<string[]>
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
    async searchFiles(query, limit) {
      const answer = await sdk.client.find.files(limit === undefined ? { query, dirs: "false" } : { query, dirs: "false", limit })
      if (!Array.isArray(answer.data)) throw new Error("the file search answered no list")
      return answer.data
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
