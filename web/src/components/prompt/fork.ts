// Forking a session at one of its user messages: the new session opens with that message's prompt
// in the editor. A failed fork shows the usual failed-request toast and the page stays put.

import { errorMessage, type FerncastClient } from "../../sdk"
import type { Prompt } from "../../context/prompt/types"

type Translate = (key: string) => string

export async function forkAtMessage(input: {
  client: FerncastClient<true>
  sessionID: string
  messageID: string
  prompt: Prompt
  open(sessionID: string): void
  setPrompt(prompt: Prompt): void
  frame(run: () => void): void
  toast(options: { variant: "error"; title: string; description: string }): void
  t: Translate
}) {
  try {
    const forked = (await input.client.session.fork({ sessionID: input.sessionID, messageID: input.messageID })).data
    if (!forked?.id) return
    input.open(forked.id)
    input.frame(() => input.setPrompt(input.prompt))
  } catch (error) {
    const fallback = input.t("common.requestFailed")
    input.toast({ variant: "error", title: fallback, description: errorMessage(error as object, fallback) })
  }
}
