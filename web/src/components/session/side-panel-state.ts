// The page's values for the side panel and the effects that keep the tab list, the file tree's
// mode, the session's diffs and the tree's listing up to date. The tab-list upkeep is one pure
// transition (tab-model.ts) that the effect feeds; it writes only what changed.

import { batch, createEffect, createMemo, on, untrack } from "solid-js"
import type { FileValue } from "../../context/file"
import type { FileTreeTab, LayoutValue } from "../../context/layout"
import type { FileDiff } from "../../sdk"
import {
  computeKinds,
  CONTEXT,
  isFileTab,
  normalizeTabs,
  openedTabsOf,
  REVIEW,
  resolveActiveTab,
  type UpkeepState,
  upkeep,
} from "./tab-model"

export interface SidePanelStateDeps {
  layout: LayoutValue
  tabs: ReturnType<LayoutValue["tabs"]>
  view: ReturnType<LayoutValue["view"]>
  file: Pick<FileValue, "tab" | "pathFromTab" | "load" | "tree">
  sessionID: () => string | undefined
  directory: () => string
  /** The directory store's session diffs (absent until loaded) and bootstrap status. */
  storedDiffs: () => FileDiff[] | undefined
  storeLoading: () => boolean
  requestDiff: (sessionID: string) => Promise<void>
  diffs: () => FileDiff[]
  hasReview: () => boolean
  isDesktop: () => boolean
  mobileChanges: () => boolean
}

/** Opens a review file: all files shown, its tab opened, its content loaded. */
export function createOpenReviewFile(input: {
  showAllFiles: () => void
  tabForPath: (path: string) => string
  openTab: (tab: string) => void
  loadFile: (path: string) => void
}) {
  return (path: string) => {
    batch(() => {
      input.showAllFiles()
      input.openTab(input.tabForPath(path))
    })
    input.loadFile(path)
  }
}

export function createSidePanelState(deps: SidePanelStateDeps) {
  const { layout, tabs, view, file } = deps

  const normalizeTab = (tab: string) => {
    if (!isFileTab(tab)) return tab
    const path = file.pathFromTab(tab)
    return path === undefined ? tab : file.tab(path)
  }
  const list = createMemo(() => tabs.all())
  const contextListed = () => list().includes(CONTEXT)
  const contextOpen = () => tabs.active() === CONTEXT || contextListed()
  const openedTabs = createMemo(() => openedTabsOf(list()))
  const treeOpen = () => layout.fileTree.opened()
  const reviewTab = () => deps.isDesktop() && !treeOpen()
  const fileTreeTab = (): FileTreeTab => layout.fileTree.tab()

  const activeTab = createMemo(() =>
    resolveActiveTab({
      active: tabs.active(),
      reviewTab: reviewTab(),
      openedTabs: openedTabs(),
      contextOpen: contextOpen(),
      hasReview: deps.hasReview(),
      normalizeTab,
    }),
  )
  const activeFileTab = () => {
    const active = activeTab()
    return openedTabs().includes(active) ? active : undefined
  }

  const diffsReady = () => {
    const id = deps.sessionID()
    if (!id || !deps.hasReview()) return true
    return deps.storedDiffs() !== undefined
  }
  const diffFiles = createMemo(() => deps.diffs().map((diff) => diff.file))
  const kinds = createMemo(() => computeKinds(deps.diffs()))

  function showAllFiles() {
    if (untrack(fileTreeTab) === "changes") layout.fileTree.setTab("all")
  }

  function openTab(tab: string) {
    const normal = normalizeTab(tab)
    tabs.open(normal)
    if (!isFileTab(normal)) return
    const path = file.pathFromTab(normal)
    if (path !== undefined) void file.load(path)
    if (!untrack(view.reviewPanel.opened)) view.reviewPanel.open()
  }

  const openReviewFile = createOpenReviewFile({
    showAllFiles,
    tabForPath: (path) => file.tab(path),
    openTab,
    loadFile: (path) => void file.load(path),
  })

  // --- upkeep 1 and 2: a normalised list, and the active file tab's content ---

  createEffect(() => {
    const current = list()
    if (current.length === 0) return
    const normal = normalizeTabs(current, normalizeTab)
    if (normal.length !== current.length || normal.some((tab, index) => tab !== current[index])) tabs.setAll(normal)
    const active = tabs.active()
    if (isFileTab(active) && normalizeTab(active) !== active) tabs.setActive(normalizeTab(active))
  })

  createEffect(() => {
    const active = activeTab()
    if (!isFileTab(active)) return
    const path = file.pathFromTab(active)
    if (path !== undefined) void file.load(path)
  })

  // --- upkeep 3 to 6: one transition over the tree, its mode, the active tab and the tabs ---

  let left: UpkeepState | undefined
  createEffect(() => {
    const now: UpkeepState = {
      ready: layout.ready(),
      wide: deps.isDesktop(),
      treeOpen: treeOpen(),
      mode: fileTreeTab(),
      active: tabs.active(),
      contextListed: contextListed(),
      openedTabs: openedTabs(),
      hasReview: deps.hasReview(),
    }
    const next = upkeep(left, now)
    left = { ...now, ...next }
    untrack(() =>
      batch(() => {
        if (next.mode !== now.mode) layout.fileTree.setTab(next.mode)
        if (next.active !== now.active) tabs.setActive(next.active)
      }),
    )
  })

  // --- the session's diffs and the tree's listing ---

  createEffect(() => {
    const id = deps.sessionID()
    if (!id) return
    const needed = deps.isDesktop()
      ? treeOpen() || (view.reviewPanel.opened() && activeTab() === REVIEW)
      : deps.mobileChanges()
    if (!needed || deps.storedDiffs() !== undefined || deps.storeLoading()) return
    deps.requestDiff(id).catch((error: unknown) => console.error("Failed to load the session's changes", error))
  })

  let listedFor: string | undefined
  createEffect(
    on([() => deps.isDesktop() && treeOpen() && !deps.storeLoading(), fileTreeTab], ([wanted]) => {
      if (!wanted) return
      const directory = untrack(deps.directory)
      if (listedFor !== undefined && listedFor !== directory) void file.tree.refresh("")
      else if (!untrack(() => file.tree.state(""))?.loaded) void file.tree.list("")
      listedFor = directory
    }),
  )

  createEffect(
    on(
      deps.directory,
      () => {
        void file.tree.list("")
        const active = untrack(activeFileTab)
        const path = active ? file.pathFromTab(active) : undefined
        if (path !== undefined) void file.load(path, { force: true })
      },
      { defer: true },
    ),
  )

  return {
    normalizeTab,
    normalizeTabs: (input: readonly string[]) => normalizeTabs(input, normalizeTab),
    contextOpen,
    openedTabs,
    reviewTab,
    fileTreeTab,
    activeTab,
    activeFileTab,
    diffsReady,
    diffFiles,
    kinds,
    openTab,
    showAllFiles,
    openReviewFile,
    closeTab: (tab: string) => tabs.close(tab),
  }
}

export type SidePanelState = ReturnType<typeof createSidePanelState>
