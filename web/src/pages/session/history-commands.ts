// Undo, redo and compact: taking prompts back from a session (the server hides them behind a revert
// point), giving them back one at a time, and summarising the session. A failed request ends the
// command with an error toast and changes nothing on the page.

import { errorText } from "./session-list"

export interface HistoryMessage {
  id: string
}

export interface HistoryClient {
  session: {
    abort(args: { sessionID: string }): Promise<unknown>
    revert(args: { sessionID: string; messageID: string }): Promise<unknown>
    unrevert(args: { sessionID: string }): Promise<unknown>
    summarize(args: { sessionID: string; modelID: string; providerID: string }): Promise<unknown>
  }
}

export interface HistoryCommandsDeps<M extends HistoryMessage, P> {
  client(): HistoryClient
  sessionID(): string | undefined
  /** The session's status type ("idle", "busy", "retry"). */
  status(): string
  /** Every user message of the session, hidden ones included, ordered by id. */
  userMessages(): readonly M[]
  /** The message id of the session's revert point, when it has one. */
  revertPoint(): string | undefined
  /** The editable prompt of a sent message, when the store holds its parts. */
  promptOf(message: M): P | undefined
  setPrompt(prompt: P): void
  resetPrompt(): void
  setActiveMessage(message: M | undefined): void
  /** The model to summarise with. */
  model(): { id: string; providerID: string } | undefined
  toast(options: { variant: "error"; title: string; description: string }): void
  t(key: "common.requestFailed" | "toast.model.none.title" | "toast.model.none.description"): string
}

const findLast = <T>(list: readonly T[], test: (item: T) => boolean) => {
  for (let index = list.length - 1; index >= 0; index--) if (test(list[index]!)) return list[index]
  return undefined
}

export function createHistoryCommands<M extends HistoryMessage, P>(deps: HistoryCommandsDeps<M, P>) {
  /** Sends a request; a failure shows the server's message and answers false. */
  async function attempt(request: () => Promise<unknown>): Promise<boolean> {
    try {
      await request()
      return true
    } catch (error) {
      const text = deps.t("common.requestFailed")
      deps.toast({ variant: "error", title: text, description: errorText(error, text) })
      return false
    }
  }

  async function undo() {
    const sessionID = deps.sessionID()
    if (!sessionID) return
    if (deps.status() !== "idle") await deps.client().session.abort({ sessionID }).catch(() => undefined)
    const revert = deps.revertPoint()
    const users = deps.userMessages()
    const target = findLast(users, (message) => revert === undefined || message.id < revert)
    if (!target) return
    if (!(await attempt(() => deps.client().session.revert({ sessionID, messageID: target.id })))) return
    const prompt = deps.promptOf(target)
    if (prompt !== undefined) deps.setPrompt(prompt)
    deps.setActiveMessage(findLast(users, (message) => message.id < target.id))
  }

  async function redo() {
    const sessionID = deps.sessionID()
    const revert = deps.revertPoint()
    if (!sessionID || revert === undefined) return
    const users = deps.userMessages()
    const next = users.find((message) => message.id > revert)
    if (!next) {
      if (!(await attempt(() => deps.client().session.unrevert({ sessionID })))) return
      deps.resetPrompt()
      deps.setActiveMessage(findLast(users, (message) => message.id >= revert))
      return
    }
    if (!(await attempt(() => deps.client().session.revert({ sessionID, messageID: next.id })))) return
    deps.setActiveMessage(findLast(users, (message) => message.id < next.id))
  }

  async function compact() {
    const sessionID = deps.sessionID()
    if (!sessionID) return
    const model = deps.model()
    if (!model) {
      deps.toast({ variant: "error", title: deps.t("toast.model.none.title"), description: deps.t("toast.model.none.description") })
      return
    }
    await attempt(() => deps.client().session.summarize({ sessionID, modelID: model.id, providerID: model.providerID }))
  }

  return { undo, redo, compact }
}
