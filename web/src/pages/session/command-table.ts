// Small pure pieces of the session's command table.

import type { CommandOption } from "../../context/command-types"

/** The table is built in sections (new session, files, context, view, …); the registry takes one list. */
export const combineCommandSections = (sections: ReadonlyArray<readonly CommandOption[]>): CommandOption[] =>
  sections.flat()

export interface SelectionContextInput {
  /** The session's active tab id. */
  active: string | undefined
  pathFromTab(tab: string): string | undefined
  selectedLines(path: string): unknown
}

/** Whether the active tab is a file tab with selected lines. */
export function canAddSelectionContext(input: SelectionContextInput): boolean {
  if (!input.active) return false
  const path = input.pathFromTab(input.active)
  if (path === undefined) return false
  return input.selectedLines(path) != null
}

/** The share configuration that removes both sharing commands. */
export const sharingDisabled = (config: Record<string, unknown> | undefined) => config?.["share"] === "disabled"
