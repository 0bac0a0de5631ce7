// The effects that the code view and the diff view share: the selection and commented lines that
// the caller controls, line selection by dragging over the text, and the document's colour scheme.

import { createEffect, on, onCleanup, onMount } from "solid-js"
import { installTextDrag } from "./drag"
import { watchScheme } from "./scheme"
import type { SelectedLineRange } from "./types"

export interface ViewEffectsOptions {
  host: () => HTMLElement | undefined
  root: () => ShadowRoot | null
  diff: boolean
  selectedLines: () => SelectedLineRange | null | undefined
  commentedLines: () => SelectedLineRange[] | undefined
  enableLineSelection: () => boolean | undefined
  onLineSelectionEnd: (range: SelectedLineRange | null) => void
  /** The selection last asked for, drawn or not yet. */
  remembered: () => SelectedLineRange | null
  setSelectedLines: (range: SelectedLineRange | null) => void
  applyCommentedLines: () => void
}

export function installViewEffects(options: ViewEffectsOptions) {
  createEffect(on(options.selectedLines, (range) => options.setSelectedLines(range ?? null)))
  createEffect(on(options.commentedLines, options.applyCommentedLines, { defer: true }))

  createEffect(() => {
    const host = options.host()
    if (options.enableLineSelection() !== true || !host) return
    const remove = installTextDrag({
      host,
      root: options.root,
      diff: options.diff,
      apply: (range) => options.setSelectedLines(range),
      current: options.remembered,
      onEnd: (range) => options.onLineSelectionEnd(range),
    })
    onCleanup(remove)
  })

  onMount(() => {
    const host = options.host()
    if (!host) return
    onCleanup(watchScheme(host))
  })
}
