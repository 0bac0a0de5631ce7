// The palette: commands, files and sessions in one filtered list. Highlighting a command may
// preview it (a theme, a colour scheme); closing without a choice undoes the preview.

import { Dialog, useDialog } from "@larkspan/ui/dialog"
import { FileIcon } from "@larkspan/ui/file-icon"
import { Icon } from "@larkspan/ui/icon"
import { Keybind } from "@larkspan/ui/keybind"
import { List } from "@larkspan/ui/list"
import { useNavigate, useParams } from "@solidjs/router"
import { batch, createEffect, createMemo, createSignal, Match, on, onCleanup, Show, Switch, untrack } from "solid-js"
import { useCommand } from "../../context/command"
import { formatKeybind } from "../../context/keybind"
import { useGlobalSDK } from "../../context/global-sdk"
import { useGlobalSync } from "../../context/global-sync"
import { useLanguage } from "../../context/language"
import { useLayout } from "../../context/layout"
import { usePaletteFileSeam } from "../../context/seams"
import { decodeDirectory, encodeDirectory } from "../../pages/directory"
import {
  commandItems,
  directoryLabel,
  type FileItem,
  PALETTE_FILE_LIMIT,
  fileItem,
  type PaletteItem,
  projectOf,
  recentFiles,
  searchSessions,
  type SessionItem,
  sessionAge,
  sessionDirectories,
  suggestedCommands,
  topFiles,
  uniqueItems,
} from "./palette-model"
import { createFileSearchCache } from "./file-search-cache"

export interface DialogSelectFileProps {
  /** "files" offers files only. */
  mode?: "files"
  onOpenFile?: (path: string) => void
}

function splitPath(path: string): { dir: string; base: string } {
  const index = path.lastIndexOf("/")
  return index < 0 ? { dir: "", base: path } : { dir: path.slice(0, index + 1), base: path.slice(index + 1) }
}

export function DialogSelectFile(props: DialogSelectFileProps) {
  const command = useCommand()
  const language = useLanguage()
  const dialog = useDialog()
  const layout = useLayout()
  const sync = useGlobalSync()
  const globalSDK = useGlobalSDK()
  const fileSeam = usePaletteFileSeam()
  const params = useParams()
  const navigate = useNavigate()

  const directory = () => decodeDirectory(params.dir)
  const sessionKey = () => `${params.dir ?? ""}${params.id ? `/${params.id}` : ""}`
  const tabs = layout.tabs(sessionKey)
  const view = layout.view(sessionKey)
  const project = createMemo(() => projectOf(sync.data.project, directory()))
  const filesOnly = () => props.mode === "files"
  const filesGroup = () => language.t("palette.group.files")
  const [query, setQuery] = createSignal("")

  const commands = createMemo(() =>
    filesOnly() ? [] : commandItems(command.options(), language.t("palette.group.commands")),
  )
  // One item per path for the dialog's life, so that the list keeps a file's row across queries.
  const fileItems = new Map<string, FileItem>()
  const fileOf = (path: string) => {
    let item = fileItems.get(path)
    if (!item) fileItems.set(path, (item = fileItem(path, filesGroup())))
    return item
  }
  const recent = () => recentFiles(tabs.all(), tabs.active(), (tab) => fileSeam.pathFromTab(tab)).map(fileOf)
  const top = () => topFiles(fileSeam.tree.children("")).map(fileOf)

  // Sessions are fetched once per opening, at the first query, and reused until the dialog closes.
  const [sessions, setSessions] = createSignal<SessionItem[]>()
  let sessionsRequested = false
  const loadSessions = () => {
    if (sessionsRequested) return
    sessionsRequested = true
    const current = directory()
    const owner = project()
    const home = sync.data.path.home || undefined
    const label = (dir: string) =>
      directoryLabel(dir, owner, sync.child(dir, { bootstrap: false })[0].vcs?.branch, home, {
        local: language.t("workspace.type.local"),
        sandbox: language.t("workspace.type.sandbox"),
      })
    void searchSessions(
      sessionDirectories(owner, current),
      async (dir) => (await globalSDK.client.session.list({ directory: dir, roots: true })).data,
      label,
      language.t("command.session.new"),
      language.t("command.category.session"),
    ).then(setSessions, () => setSessions([]))
  }

  // The server's files for the newest query answered. While a newer query's answer is on its
  // way, the list already shows what it has (commands, sessions and these files) matched against
  // the new text, so a key press is drawn without waiting for the server; the answer then
  // replaces the files, and the list is busy until it has. Items are kept per path, so an answer
  // with the same files is the same list and changes nothing. A query that narrows one whose
  // answer was whole is answered from it in the key's own frame, without a request.
  const [found, setFound] = createSignal<FileItem[]>([], {
    equals: (a, b) => a.length === b.length && a.every((item, index) => item === b[index]),
  })
  const [searching, setSearching] = createSignal(false)
  const answers = createFileSearchCache(PALETTE_FILE_LIMIT)
  const known = createMemo(() => {
    const text = query().trim()
    return text ? answers.lookup(text)?.map(fileOf) : undefined
  })
  const files = () => known() ?? found()
  let search = 0
  createEffect(
    on(query, (raw) => {
      const text = raw.trim()
      const id = ++search
      if (!text) {
        setSearching(false)
        return
      }
      if (!filesOnly()) loadSessions()
      const shown = untrack(known)
      if (shown) {
        batch(() => {
          setFound(shown)
          setSearching(false)
        })
        return
      }
      setSearching(true)
      void fileSeam.searchFiles(text, PALETTE_FILE_LIMIT).then(
        (paths) => {
          answers.record(text, paths)
          if (id !== search) return
          batch(() => {
            setFound(paths.map(fileOf))
            setSearching(false)
          })
        },
        () => {
          // A failed search shows no files and is asked again next time.
          if (id !== search) return
          batch(() => {
            setFound([])
            setSearching(false)
          })
        },
      )
    }),
  )

  // Files only, with nothing typed: the recent and top files, once the root is listed.
  const [listingRoot, setListingRoot] = createSignal(false)
  createEffect(() => {
    if (!filesOnly() || query().trim()) return
    if (!untrack(() => recent().length === 0 && top().length === 0 && !fileSeam.tree.state("")?.loaded)) return
    setListingRoot(true)
    void fileSeam.tree.list("").finally(() => setListingRoot(false))
  })

  const items = createMemo((): PaletteItem[] => {
    const text = query().trim()
    if (!text && filesOnly()) return uniqueItems([...recent(), ...top()])
    if (!text) return [...suggestedCommands(commands()), ...recent()]
    if (filesOnly()) return files()
    return [...commands(), ...(sessions() ?? []), ...files()]
  })
  const busy = () => searching() || listingRoot() || (!filesOnly() && !!query().trim() && sessions() === undefined)

  // The effect of the highlighted command, undone when another row is highlighted or the
  // dialog closes without a choice.
  let undo: (() => void) | undefined
  let highlighted: string | undefined
  let chosen = false
  const release = () => {
    const previous = undo
    undo = undefined
    highlighted = undefined
    previous?.()
  }
  onCleanup(() => {
    if (!chosen) release()
  })

  function handleMove(item: PaletteItem | undefined) {
    // The list reports its active row after every change; a row that stays highlighted while the
    // query grows keeps its preview rather than undoing and redoing it (a theme's, say) per key.
    if (item !== undefined && item.id === highlighted) return
    release()
    highlighted = item?.id
    if (item?.type !== "command" || !item.option.onHighlight) return
    undo = item.option.onHighlight() ?? undefined
  }

  function openFile(path: string) {
    tabs.open(fileSeam.tab(path))
    void fileSeam.load(path)
    if (!view.reviewPanel.opened()) view.reviewPanel.open()
    layout.fileTree.open()
    layout.fileTree.setTab("all")
    props.onOpenFile?.(path)
  }

  function handleSelect(item: PaletteItem | undefined) {
    if (!item) return
    chosen = true
    undo = undefined
    dialog.close()
    if (item.type === "command") item.option.onSelect?.("palette")
    else if (item.type === "session") {
      if (item.directory && item.sessionID) navigate(`/${encodeDirectory(item.directory)}/session/${item.sessionID}`)
    } else openFile(item.path)
  }

  const now = Date.now()

  return (
    <Dialog>
      <div data-component="dialog-select-file" class="flex max-h-[480px] min-h-0 flex-col">
        <List<PaletteItem>
          class="min-h-0 flex-1"
          virtual
          items={items()}
          busy={busy()}
          key={(item) => item.id}
          filterKeys={["title", "description", "category"]}
          groupBy={(item) => (query().trim() ? item.category : "")}
          search={{
            placeholder: filesOnly() ? language.t("session.header.searchFiles") : language.t("palette.search.placeholder"),
            autofocus: true,
            hideIcon: true,
          }}
          emptyMessage={language.t("palette.empty")}
          loadingMessage={language.t("common.loading")}
          onFilter={setQuery}
          onMove={handleMove}
          onSelect={handleSelect}
        >
          {(item) => (
            <Switch>
              <Match when={item.type === "command" && item}>
                {(entry) => (
                  <div data-slot="palette-command" class="flex w-full items-center gap-2">
                    <span data-slot="palette-title" class="truncate">
                      {entry().title}
                    </span>
                    <Show when={entry().description}>
                      <span class="truncate text-(--text-weak)">{entry().description}</span>
                    </Show>
                    <Show when={entry().keybind}>
                      {(keybind) => <Keybind class="ml-auto shrink-0">{formatKeybind(keybind())}</Keybind>}
                    </Show>
                  </div>
                )}
              </Match>
              <Match when={item.type === "session" && item}>
                {(entry) => (
                  <div data-slot="palette-session" class="flex w-full items-center gap-2">
                    <Icon name="bubble-5" class="shrink-0" />
                    <span
                      data-slot="palette-title"
                      class="truncate"
                      classList={{ "opacity-70": entry().archived !== undefined }}
                    >
                      {entry().title}
                    </span>
                    <span class="truncate text-(--text-weak)" classList={{ "opacity-70": entry().archived !== undefined }}>
                      {entry().description}
                    </span>
                    <span class="ml-auto shrink-0 text-(--text-weak)">{sessionAge(entry().updated, now)}</span>
                  </div>
                )}
              </Match>
              <Match when={item.type === "file" && item}>
                {(entry) => (
                  <div data-slot="palette-file" class="flex w-full items-center gap-2">
                    <FileIcon node={{ path: entry().path, type: "file" }} class="size-4 shrink-0" />
                    <span class="truncate">
                      <span class="text-(--text-weak)">{splitPath(entry().path).dir}</span>
                      <span data-slot="palette-title">{splitPath(entry().path).base}</span>
                    </span>
                  </div>
                )}
              </Match>
            </Switch>
          )}
        </List>
      </div>
    </Dialog>
  )
}
