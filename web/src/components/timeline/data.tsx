// The `Data` context: what the timeline and the message displays read and do, over one project
// directory's store and client. The directory route provides it.

import { createSimpleContext } from "@larkspan/ui/context/create-simple-context"
import type { JSX } from "solid-js"
import type { DirectoryStore } from "../../context/global-sync/types"
import type { PermissionResponse } from "../../sdk"

export interface PermissionReply {
  sessionID: string
  permissionID: string
  response: PermissionResponse
}
export interface QuestionReply {
  requestID: string
  /** One list of chosen labels per question. */
  answers: string[][]
}

export interface DataProviderProps {
  data: DirectoryStore
  directory: string
  onPermissionRespond: (input: PermissionReply) => unknown
  onQuestionReply: (input: QuestionReply) => unknown
  onQuestionReject: (input: { requestID: string }) => unknown
  onNavigateToSession: (sessionID: string) => void
  children?: JSX.Element
}

export interface DataValue {
  /** The directory's store, read live. */
  readonly store: DirectoryStore
  /** The project's absolute directory. */
  readonly directory: string
  respondToPermission: (input: PermissionReply) => unknown
  replyToQuestion: (input: QuestionReply) => unknown
  rejectQuestion: (input: { requestID: string }) => unknown
  navigateToSession: (sessionID: string) => void
}

const context = createSimpleContext<DataValue, DataProviderProps>({
  name: "Data",
  gate: false,
  init: (props) => ({
    get store() {
      return props.data
    },
    get directory() {
      return props.directory
    },
    respondToPermission: (input) => props.onPermissionRespond(input),
    replyToQuestion: (input) => props.onQuestionReply(input),
    rejectQuestion: (input) => props.onQuestionReject(input),
    navigateToSession: (sessionID) => props.onNavigateToSession(sessionID),
  }),
})

export const DataProvider = context.provider
export const useData = context.use
