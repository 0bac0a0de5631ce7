// SEAM: the session's command table arrives later and registers its commands here, with the
// values the page hands it.

import type { Navigator, Params } from "@solidjs/router"
import type { UserMessage } from "../../sdk"

export interface SessionCommandsInput {
  params: Params
  navigate: Navigator
  info: () => unknown
  status: () => unknown
  userMessages: () => UserMessage[]
  visibleUserMessages: () => UserMessage[]
  activeMessage: () => UserMessage | undefined
  setExpanded: (id: string, value: boolean | ((old: boolean) => boolean)) => void
  setActiveMessage: (message: UserMessage | undefined) => void
  addSelectionToContext: (path: string, selection: { startLine: number; endLine: number; startChar: number; endChar: number }) => void
  focusInput: () => void
}

export function useSessionCommands(_input: SessionCommandsInput) {}
