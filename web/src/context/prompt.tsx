// The `Prompt` context of the session route: always the prompt session of the current route (the
// directory and session id, or the directory's new-session view), kept live in a bounded cache.

import { createSimpleContext } from "@larkspan/ui/context/create-simple-context"
import { useParams } from "@solidjs/router"
import { createMemo, onCleanup } from "solid-js"
import { persisted } from "./persist"
import { createPromptSessionCache } from "./prompt/cache"
import type { ContextItem, PromptPart } from "./prompt/types"

export type {
  AgentPart,
  ContentPart,
  ContextItem,
  FileAttachmentPart,
  FileSelection,
  ImageAttachmentPart,
  KeyedContextItem,
  Prompt,
  PromptPart,
  TextPart,
} from "./prompt/types"
export type { PromptSession } from "./prompt/session"

function init() {
  const params = useParams()
  const sessions = createPromptSessionCache((target, record) => persisted(target, record))
  onCleanup(() => sessions.dispose())
  const session = createMemo(() => sessions.load(params.dir ?? "", params.id))

  return {
    ready: () => session().ready(),
    current: () => session().current(),
    cursor: () => session().cursor(),
    dirty: () => session().dirty(),
    context: {
      items: () => session().context.items(),
      add: (item: ContextItem) => session().context.add(item),
      remove: (key: string) => session().context.remove(key),
    },
    set: (prompt: readonly PromptPart[], cursor?: number) => session().set(prompt, cursor),
    reset: () => session().reset(),
    /** The route's prompt session itself, for work that must outlive a route change (a send). */
    session: () => session(),
  }
}

export type PromptValue = ReturnType<typeof init>

const context = createSimpleContext<PromptValue>({ name: "Prompt", init, gate: false })

export const PromptProvider = context.provider
export const usePrompt = context.use
