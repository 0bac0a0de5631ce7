// Sending a prompt: shell commands, known server commands and prompts, the optimistic user
// message, the wait for a new worktree, and the stop action. Everything it needs comes in as
// plain functions, so that the flow is tested without a page.

import type { ContextItem, KeyedContextItem, Prompt, PromptPart } from "../../context/prompt/types"
import { clonePrompt, isImagePart, promptLength, promptText } from "../../context/prompt/types"
import type { WorktreeReadiness } from "../../context/global-sync/worktree-readiness"
import { errorMessage, type FerncastClient, type Message, type ModelRef, type Part, type Session, type SessionStatus } from "../../sdk"
import type { IdKind } from "./ids"
import { buildRequestParts, hasComment, optimisticMessage, optimisticParts } from "./request-parts"
import { pendingWorktreeWaits, type PendingWait, waitForWorktree } from "./worktree-wait"

type Translate = (key: string, params?: Record<string, string | number>) => string
export type PromptMode = "normal" | "shell"

/** What a send needs of one prompt session; captured when the send starts. */
export interface SubmitPromptSession {
  current(): Prompt
  dirty(): boolean
  set(prompt: readonly PromptPart[], cursor?: number): void
  reset(): void
  context: { items(): KeyedContextItem[]; add(item: ContextItem): void; remove(key: string): void }
}

export interface SubmitDeps {
  t: Translate
  toast(options: { variant: "error"; title: string; description?: string }): void
  client(): FerncastClient<true>
  /** The page's directory, absolute. */
  directory(): string
  /** The page's directory as it stands in routes. */
  routeDir(): string
  /** The route's session id. */
  sessionID(): string | undefined
  /** The route's prompt session. */
  promptSession(): SubmitPromptSession
  agent(): string | undefined
  model(): ModelRef | undefined
  variant(): string | undefined
  commands(): ReadonlyArray<{ name: string }>
  optimistic: {
    add(input: { sessionID: string; message: Message; parts: Part[] }): void
    remove(input: { sessionID: string; messageID: string }): void
  }
  setStatus(sessionID: string, status: SessionStatus): void
  readiness: Pick<WorktreeReadiness, "get" | "wait">
  navigate(href: string): void
  handoffTabs(dir: string, sessionID: string): void
  /** Watches for the server's own record of a message; answers whether it has arrived so far. */
  watchConfirmation(messageID: string): { confirmed(): boolean; dispose(): void }
  generateID(kind: IdKind): string
  now(): number
  frame(run: () => void): void
  /**
   * Settles once the page has painted what was changed before the call: the request waits for it,
   * so that the optimistic turn is drawn before anything the server answers. Absent, nothing waits.
   */
  afterPaint?(): Promise<void>
  waits?: Map<string, PendingWait>
  worktreeTimeoutMs?: number
}

export interface SubmitOptions {
  info(): Session | undefined
  mode(): PromptMode
  setMode(mode: PromptMode): void
  setPopover(value: undefined): void
  working(): boolean
  addToHistory(prompt: Prompt, mode: PromptMode): void
  resetHistoryNavigation(): void
  /** Focuses the editor with the caret at the end, scrolled into view. */
  focusEnd(): void
  onSubmit?: () => void
}

export function createPromptSubmit(deps: SubmitDeps, options: SubmitOptions) {
  const waits = deps.waits ?? pendingWorktreeWaits
  const failTitle = (key: string, error: unknown) =>
    deps.toast({ variant: "error", title: deps.t(key), description: errorMessage(error as object, deps.t("common.requestFailed")) })

  function abort() {
    const sessionID = deps.sessionID()
    if (!sessionID) return
    const pending = waits.get(sessionID)
    if (pending) {
      waits.delete(sessionID)
      pending.abort()
      pending.cleanup()
      return
    }
    deps
      .client()
      .session.abort({ sessionID })
      .catch(() => undefined)
  }

  async function handleSubmit(event?: Event) {
    event?.preventDefault()
    const captured = deps.promptSession()
    const prompt = clonePrompt(captured.current())
    const text = promptText(prompt)
    const images = prompt.filter(isImagePart)
    const mode = options.mode()
    const comments = captured.context.items().filter(hasComment)

    if (!text.trim() && images.length === 0 && comments.length === 0) {
      if (options.working()) abort()
      return
    }

    const agent = deps.agent()
    const model = deps.model()
    if (!agent || !model) {
      deps.toast({
        variant: "error",
        title: deps.t("prompt.toast.modelAgentRequired.title"),
        description: deps.t("prompt.toast.modelAgentRequired.description"),
      })
      return
    }

    let sessionID = options.info()?.id
    if (!sessionID && !deps.sessionID()) {
      try {
        const created = (await deps.client().session.create({})).data
        sessionID = created?.id
        if (sessionID) {
          deps.handoffTabs(deps.routeDir(), sessionID)
          deps.navigate(`/${deps.routeDir()}/session/${sessionID}`)
        }
      } catch (error) {
        failTitle("prompt.toast.sessionCreateFailed.title", error)
      }
    }
    if (!sessionID) {
      deps.toast({
        variant: "error",
        title: deps.t("prompt.toast.promptSendFailed.title"),
        description: deps.t("prompt.toast.promptSendFailed.description"),
      })
      return
    }
    // A send that waits for its worktree must stay the one that Stop reaches.
    if (waits.has(sessionID)) {
      deps.toast({
        variant: "error",
        title: deps.t("prompt.toast.promptSendFailed.title"),
        description: deps.t("workspace.error.stillPreparing"),
      })
      return
    }

    options.addToHistory(prompt, mode)
    options.resetHistoryNavigation()
    options.onSubmit?.()

    const modelRef = { providerID: model.providerID, modelID: model.modelID }
    const variant = deps.variant()

    const clearInput = () => {
      captured.reset()
      options.setMode("normal")
      options.setPopover(undefined)
    }
    const restoreInput = () => {
      // Only into a prompt that is still empty: the user may have started the next one.
      if (!captured.dirty()) captured.set(prompt, promptLength(prompt))
      if (deps.promptSession() !== captured) return
      options.setMode(mode)
      options.setPopover(undefined)
      deps.frame(() => options.focusEnd())
    }

    if (mode === "shell") {
      clearInput()
      try {
        await deps.client().session.shell({ sessionID, agent, model: modelRef, command: text })
      } catch (error) {
        failTitle("prompt.toast.shellSendFailed.title", error)
        restoreInput()
      }
      return
    }

    if (text.startsWith("/")) {
      const [word = "", ...rest] = text.split(" ")
      const name = word.slice(1)
      if (deps.commands().some((command) => command.name === name)) {
        clearInput()
        try {
          await deps.client().session.command({
            sessionID,
            command: name,
            arguments: rest.join(" "),
            agent,
            model: `${model.providerID}/${model.modelID}`,
            variant,
            parts: images.map((image) => ({
              id: deps.generateID("part"),
              type: "file" as const,
              mime: image.mime,
              url: image.dataUrl,
              filename: image.filename,
            })),
          })
        } catch (error) {
          failTitle("prompt.toast.commandSendFailed.title", error)
          restoreInput()
        }
        return
      }
    }

    const items = captured.context.items()
    const messageID = deps.generateID("message")
    const requestParts = buildRequestParts({
      prompt,
      context: items,
      images,
      directory: deps.directory(),
      newPartId: () => deps.generateID("part"),
    })
    const message = optimisticMessage({ id: messageID, sessionID, agent, model: modelRef, now: deps.now() })
    const target = sessionID

    for (const item of comments) captured.context.remove(item.key)
    clearInput()
    deps.optimistic.add({ sessionID, message, parts: optimisticParts(requestParts, sessionID, messageID) })

    let busySet = false
    const undo = () => {
      if (busySet) deps.setStatus(target, { type: "idle" })
      deps.optimistic.remove({ sessionID: target, messageID })
      for (const item of comments) captured.context.add(item)
      restoreInput()
    }

    const confirmation = deps.watchConfirmation(messageID)
    try {
      await deps.afterPaint?.()
      const outcome = await waitForWorktree({
        readiness: deps.readiness,
        directory: deps.directory(),
        sessionID,
        onWait: () => {
          busySet = true
          deps.setStatus(target, { type: "busy" })
        },
        cleanup: undo,
        stillPreparing: deps.t("workspace.error.stillPreparing"),
        waits,
        timeoutMs: deps.worktreeTimeoutMs,
      })
      if (outcome === "aborted") return
      await deps.client().session.prompt({ sessionID, agent, model: modelRef, messageID, parts: requestParts, variant })
    } catch (error) {
      failTitle("prompt.toast.promptSendFailed.title", error)
      // Once the server has the message, it owns the turn: removing it or restoring the prompt
      // would only invite sending it twice.
      if (!confirmation.confirmed()) {
        busySet = true
        undo()
      }
    } finally {
      confirmation.dispose()
    }
  }

  return { handleSubmit, abort }
}
