import type { PermissionRequest, PermissionResponse, QuestionRequest } from "../../sdk"

export type Translate = (key: string, params?: Record<string, string | number>) => string

export interface SessionPromptDockProps {
  /** The session's first pending question request. */
  questionRequest: QuestionRequest | undefined
  /** The session's first pending permission request. */
  permissionRequest: PermissionRequest | undefined
  /** True while either request exists. */
  blocked: boolean
  /** A permission answer is in flight. */
  responding: boolean
  onDecide: (response: PermissionResponse) => void
  /** The prompt session has loaded. */
  promptReady: boolean
  /** A plain-text preview of the session's last prompt, shown while the prompt loads. */
  handoffPrompt: string
  inputRef: (element: HTMLDivElement) => void
  onSubmit: () => void
  /** Receives the dock element (the page measures its height). */
  setPromptDockRef: (element: HTMLDivElement) => void
  /** Limits the width as the timeline does. */
  centered: boolean
  t: Translate
}
