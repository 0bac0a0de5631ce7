// `DialogSelectDirectory`: the in-app folder picker, browsing the agent server's file system
// (used when the server is not on this computer, where a native dialog would show the wrong disk).

import { Dialog, useDialog } from "@larkspan/ui/dialog"
import { Icon } from "@larkspan/ui/icon"
import { List, type ListRef } from "@larkspan/ui/list"
import { createSignal, Show } from "solid-js"
import { useGlobalSDK } from "../../context/global-sdk"
import { useGlobalSync } from "../../context/global-sync"
import { useLanguage } from "../../context/language"
import {
  candidates,
  cleanInput,
  type DirectoryEntry,
  type DirectoryRow,
  displayPath,
  lastSegmentOf,
  normalizePath,
  rowOf,
  tildeForm,
} from "./picker-model"

export interface DialogSelectDirectoryProps {
  title?: string
  multiple?: boolean
  onSelect: (chosen: string | string[]) => void
}

export function DialogSelectDirectory(props: DialogSelectDirectoryProps) {
  const sdk = useGlobalSDK()
  const sync = useGlobalSync()
  const language = useLanguage()
  const dialog = useDialog()
  const [typed, setTyped] = createSignal("")
  let list: ListRef | undefined

  let asked: Promise<{ home?: string; base?: string }> | undefined
  async function roots(): Promise<{ home?: string; base?: string }> {
    const home = sync.data.path.home || undefined
    const base = home ?? (sync.data.path.directory || undefined)
    if (base) return { home, base }
    asked ??= sdk.client.path
      .get({})
      .then(({ data }) => ({ home: data.home || undefined, base: data.home || data.directory || undefined }))
      .catch(() => ({}))
    return asked
  }

  const listings = new Map<string, Promise<DirectoryEntry[]>>()
  const dirs = (directory: string) => {
    const key = normalizePath(directory)
    let listing = listings.get(key)
    if (!listing) {
      listing = sdk.client.file
        .list({ directory: key, path: "" })
        .then(({ data }) =>
          data.filter((node) => node.type === "directory").map((node) => ({ name: node.name, absolute: normalizePath(node.absolute) })),
        )
        .catch(() => [])
      listings.set(key, listing)
    }
    return listing
  }
  const search = (directory: string, query: string) =>
    sdk.client.find
      .files({ directory, query, type: "directory", limit: 50 })
      .then(({ data }) => data.map((path) => path.replace(/\/+$/, "")))
      .catch(() => [] as string[])

  let home: string | undefined
  async function rows(text: string): Promise<DirectoryRow[]> {
    const input = cleanInput(text)
    setTyped(input)
    const found = await roots()
    home = found.home
    if (!found.base) return []
    const paths = await candidates(input, normalizePath(found.base), found.home && normalizePath(found.home), { dirs, search })
    return paths.map((path) => rowOf(path, home))
  }

  const choose = (row: DirectoryRow) => {
    props.onSelect(props.multiple ? [row.absolute] : row.absolute)
    dialog.close()
  }

  return (
    <Dialog title={props.title ?? language.t("command.project.open")} data-component="dialog-select-directory">
      <List<DirectoryRow>
        ref={(ref) => (list = ref)}
        items={rows}
        key={(row) => row.absolute}
        filterKeys={["search"]}
        search={{ placeholder: language.t("dialog.directory.search.placeholder"), autofocus: true }}
        emptyMessage={language.t("dialog.directory.empty")}
        loadingMessage={language.t("common.loading")}
        onSelect={(row) => row && choose(row)}
        onKeyEvent={(event, row) => {
          if (event.key !== "Tab" || event.shiftKey || !row) return
          event.preventDefault()
          const shown = displayPath(row.absolute, typed(), home)
          list?.setFilter(shown.endsWith("/") ? shown : `${shown}/`)
        }}
      >
        {(row) => <DirectoryRowView row={row} typed={typed()} home={home} />}
      </List>
    </Dialog>
  )
}

function DirectoryRowView(props: { row: DirectoryRow; typed: string; home?: string }) {
  const shown = () => displayPath(props.row.absolute, props.typed, props.home)
  const isHome = () => tildeForm(props.row.absolute, props.home) === "~" && shown() === "~"
  const parent = () => {
    const text = shown()
    const name = lastSegmentOf(text)
    return text.slice(0, text.length - name.length)
  }
  return (
    <div data-slot="directory-row" class="flex min-w-0 items-center gap-2">
      <Icon name="folder" size="small" />
      <Show
        when={!isHome()}
        fallback={
          <span>
            ~<span class="opacity-50">/</span>
          </span>
        }
      >
        <span class="min-w-0 truncate opacity-50">{parent()}</span>
        <span class="shrink-0 font-medium">{lastSegmentOf(shown())}</span>
        <span class="opacity-50">/</span>
      </Show>
    </div>
  )
}

/** Shows the picker and answers the chosen folders; none when it is closed without a choice. */
export function chooseDirectories(
  dialog: ReturnType<typeof useDialog>,
  options: { title?: string; multiple?: boolean } = {},
): Promise<string[]> {
  return new Promise((resolve) => {
    let chosen: string[] = []
    dialog.show(
      () => (
        <DialogSelectDirectory
          title={options.title}
          multiple={options.multiple}
          onSelect={(picked) => (chosen = Array.isArray(picked) ? picked : [picked])}
        />
      ),
      () => resolve(chosen),
    )
  })
}
