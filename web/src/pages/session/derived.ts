// The values the session page derives from the directory store and the Layout context. Lists are
// compared element by element, so that an unchanged list does not re-render what reads it.

import { createMemo } from "solid-js"
import type { DirectoryStore } from "../../context/global-sync/types"
import type { FileDiff, Message, Project, Session, SessionStatus, UserMessage } from "../../sdk"

export function sameElements<T>(a: readonly T[] | undefined, b: readonly T[] | undefined): boolean {
  if (a === b) return true
  if (!a || !b || a.length !== b.length) return false
  return a.every((item, index) => item === b[index])
}

const EMPTY: never[] = []
const IDLE: SessionStatus = { type: "idle" }

export interface SessionDerivedDeps {
  data: () => DirectoryStore
  info: () => Session | undefined
  project: () => Project | undefined
  sessionID: () => string | undefined
  /** The page's chosen turn; absent follows the newest. */
  messageId: () => string | undefined
  isDesktop: () => boolean
  reviewPanelOpened: () => boolean
  fileTreeOpened: () => boolean
}

export function createSessionDerived(deps: SessionDerivedDeps) {
  const id = deps.sessionID
  const permissionRequest = createMemo(() => {
    const key = id()
    return key ? deps.data().permission[key]?.[0] : undefined
  })
  const questionRequest = createMemo(() => {
    const key = id()
    return key ? deps.data().question[key]?.[0] : undefined
  })
  const blocked = () => permissionRequest() !== undefined || questionRequest() !== undefined

  const diffs = createMemo<FileDiff[]>(() => {
    const key = id()
    return (key && deps.data().session_diff[key]?.slice()) || EMPTY
  }, EMPTY, { equals: sameElements })
  const reviewCount = createMemo(() => Math.max(deps.info()?.summary?.files ?? 0, diffs().length))
  const hasReview = () => reviewCount() > 0

  // A copy: the store changes its lists in place, and a list compared with itself never differs.
  const messages = createMemo<Message[]>(() => {
    const key = id()
    return (key && deps.data().message[key]?.slice()) || EMPTY
  }, EMPTY, { equals: sameElements })
  const messagesReady = createMemo(() => {
    const key = id()
    return !key || deps.data().message[key] !== undefined
  })
  const userMessages = createMemo(
    () => messages().filter((message): message is UserMessage => message.role === "user"),
    EMPTY as UserMessage[],
    { equals: sameElements },
  )
  const visibleUserMessages = createMemo(
    () => {
      const revert = deps.info()?.revert?.messageID
      const users = userMessages()
      return revert ? users.filter((message) => message.id < revert) : users
    },
    EMPTY as UserMessage[],
    { equals: sameElements },
  )
  const lastUserMessage = createMemo(() => visibleUserMessages().at(-1))
  const lastUserMessageID = () => lastUserMessage()?.id
  const activeMessage = createMemo(() => {
    const chosen = deps.messageId()
    const visible = visibleUserMessages()
    return (chosen ? visible.find((message) => message.id === chosen) : undefined) ?? visible.at(-1)
  })
  const status = createMemo<SessionStatus>(() => {
    const key = id()
    return (key && deps.data().session_status[key]) || IDLE
  })

  const reviewOpen = () => deps.isDesktop() && deps.reviewPanelOpened()
  const fileTreeShown = () => deps.isDesktop() && deps.fileTreeOpened()
  const sidePanelShown = () => reviewOpen() || fileTreeShown()
  const centered = () => deps.isDesktop() && !sidePanelShown()
  const newSessionWorktree = createMemo(() => {
    const project = deps.project()
    const directory = deps.data().path.directory
    return project && directory && directory !== project.worktree ? directory : "main"
  })

  return {
    permissionRequest,
    questionRequest,
    blocked,
    info: deps.info,
    diffs,
    reviewCount,
    hasReview,
    messages,
    messagesReady,
    userMessages,
    visibleUserMessages,
    lastUserMessage,
    lastUserMessageID,
    activeMessage,
    status,
    reviewOpen,
    fileTreeShown,
    sidePanelShown,
    centered,
    newSessionWorktree,
  }
}

export type SessionDerived = ReturnType<typeof createSessionDerived>
