// The `File` context of one session page: the project's files and tree as the server reports them
// (file/file-state.ts) and the selected lines of each file in the current session, persisted per
// session (file/view.ts).

import type { SelectedLineRange } from "@larkspan/ui/code/types"
import { createSimpleContext } from "@larkspan/ui/context/create-simple-context"
import { showToast } from "@larkspan/ui/toast"
import { useParams } from "@solidjs/router"
import { createEffect, createMemo, on, onCleanup } from "solid-js"
import { errorMessage } from "../sdk"
import { createFileState } from "./file/file-state"
import { createFileViewCache } from "./file/view"
import { useLanguage } from "./language"
import { persisted } from "./persist"
import { useSDK } from "./sdk"

export type { FileEntry } from "./file/file-state"
export type { DirectoryState } from "./file/tree-store"
export { normalizeSelectedLines } from "./file/view"
export { encodeFilePath, unquoteGitPath } from "./file/paths"

function init() {
  const sdk = useSDK()
  const params = useParams()
  const language = useLanguage()

  const fail = (titleKey: string) => (error: unknown) => {
    const message = errorMessage(error ?? null, language.t("common.requestFailed"))
    showToast({ variant: "error", title: language.t(titleKey), description: message })
    return message
  }

  const state = createFileState({
    directory: () => sdk.directory,
    client: () => ({
      read: async (path) => (await sdk.client.file.read({ path })).data,
      list: async (path) => (await sdk.client.file.list({ path })).data,
      find: async (query, dirs, signal) => (await sdk.client.find.files({ query, dirs: dirs ? "true" : "false", signal })).data,
    }),
    onLoadError: fail("toast.file.loadFailed.title"),
    onListError: fail("toast.file.listFailed.title"),
  })

  createEffect(on(() => sdk.directory, () => state.reset()))
  onCleanup(sdk.event.on("file.watcher.updated", (event) => state.onWatcher(event)))

  const views = createFileViewCache((target, record) => persisted(target, record))
  onCleanup(() => views.dispose())
  const view = createMemo(() => views.load(params.dir ?? "", params.id))

  return {
    ready: () => view().ready(),
    normalize: state.normalize,
    tab: state.tab,
    pathFromTab: state.pathFromTab,
    normalizeDir: state.normalizeDir,
    tree: state.tree,
    get: state.get,
    load: state.load,
    selectedLines: (path: string): SelectedLineRange | undefined => view().selectedLines(state.normalize(path)),
    setSelectedLines: (path: string, range: SelectedLineRange | null) =>
      view().setSelectedLines(state.normalize(path), range),
    searchFiles: state.searchFiles,
    searchFilesAndDirectories: state.searchFilesAndDirectories,
  }
}

export type FileValue = ReturnType<typeof init>

const context = createSimpleContext<FileValue>({ name: "File", init, gate: false })

export const FileProvider = context.provider
export const useFile = context.use
