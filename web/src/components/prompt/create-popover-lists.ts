// The two popover lists behind the editor: what each shows for the current query, the active
// entry and the keys that move and choose. The "@" list keeps its last results while the
// server's search for a newer query runs (mention-search.ts: one search in flight, latest-only).

import { batch, createEffect, createMemo, createSignal, on, onCleanup } from "solid-js"
import type { CommandOption } from "../../context/command-types"
import type { Agent, Command } from "../../sdk/types"
import { createMentionSearch } from "./mention-search"
import { mentionableAgents, mentionKey, type MentionEntry, mentionResults } from "./mentions"
import { filterSlash, type SlashEntry, slashEntries, stepActive } from "./slash"
import type { PopoverState } from "./triggers"

export interface PopoverListOptions {
  popover: () => PopoverState
  agents: () => readonly Agent[]
  /** Paths of the session's open file tabs, the active one first. */
  recent: () => readonly string[]
  search: (query: string, signal: AbortSignal) => Promise<readonly string[]>
  serverCommands: () => readonly Command[]
  appCommands: () => readonly CommandOption[]
  onAtSelect: (entry: MentionEntry) => void
  onSlashSelect: (entry: SlashEntry) => void
}

export function createPopoverLists(options: PopoverListOptions) {
  // The last answer of the file search; its query is forgotten when the popover closes (its
  // paths stay on show when it opens again, until the new answer comes).
  const [found, setFound] = createSignal<{ query?: string; paths: readonly string[] }>({ paths: [] })
  const [atActive, setAtActive] = createSignal<string>()
  const [slashActive, setSlashActive] = createSignal<string>()

  // A memo, so that an edit that leaves the query as it was starts no search.
  const atQuery = createMemo(() => {
    const popover = options.popover()
    return popover?.kind === "at" ? popover.query : undefined
  })
  const slashQuery = () => {
    const popover = options.popover()
    return popover?.kind === "slash" ? popover.query : undefined
  }

  const search = createMentionSearch({ search: options.search, deliver: (query, paths) => setFound({ query, paths }) })
  createEffect(
    on(atQuery, (query) => {
      if (query !== undefined) return search.request(query)
      search.cancel()
      setFound((last) => ({ paths: last.paths }))
    }),
  )
  onCleanup(() => search.cancel())

  const atFlat = createMemo(() => {
    const query = atQuery()
    if (query === undefined) return []
    return mentionResults(query, {
      agents: mentionableAgents(options.agents()),
      recent: options.recent(),
      found: found().paths,
    })
  })
  const slashFlat = createMemo(() => {
    const query = slashQuery()
    if (query === undefined) return []
    return filterSlash(slashEntries(options.serverCommands(), options.appCommands()), query)
  })

  // A new list makes its first entry active.
  createEffect(on(atFlat, (entries) => setAtActive(entries[0] ? mentionKey(entries[0]) : undefined)))
  createEffect(on(slashFlat, (entries) => setSlashActive(entries[0]?.id)))

  const atKeys = () => atFlat().map(mentionKey)
  const slashKeys = () => slashFlat().map((entry) => entry.id)

  /** Tab or Enter: the active entry, or the first when none is active. */
  function choose(): boolean {
    const kind = options.popover()?.kind
    if (kind === "at") {
      const entry = atFlat().find((item) => mentionKey(item) === atActive()) ?? atFlat()[0]
      if (!entry) return false
      options.onAtSelect(entry)
      return true
    }
    if (kind === "slash") {
      const entry = slashFlat().find((item) => item.id === slashActive()) ?? slashFlat()[0]
      if (!entry) return false
      options.onSlashSelect(entry)
      return true
    }
    return false
  }

  /** ArrowUp/ArrowDown, Ctrl+N/Ctrl+P and Enter while a popover is open. */
  function onKeyDown(event: KeyboardEvent) {
    if (event.key === "Enter") {
      event.preventDefault()
      choose()
      return
    }
    const step = event.key === "ArrowDown" || event.key.toLowerCase() === "n" ? 1 : -1
    event.preventDefault()
    batch(() => {
      if (options.popover()?.kind === "at") setAtActive(stepActive(atKeys(), atActive(), step))
      else setSlashActive(stepActive(slashKeys(), slashActive(), step))
    })
  }

  return {
    atFlat,
    atActive,
    setAtActive,
    slashFlat,
    slashActive,
    setSlashActive,
    choose,
    onKeyDown,
    searchedQuery: () => found().query,
  }
}
