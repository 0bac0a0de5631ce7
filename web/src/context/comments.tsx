// The `Comments` context of one session page: the user's comments on line ranges of files, kept
// per session until they are sent with a prompt (comments/session.ts).

import { createSimpleContext } from "@larkspan/ui/context/create-simple-context"
import { useParams } from "@solidjs/router"
import { createMemo, onCleanup } from "solid-js"
import { type CommentInput, type CommentTarget, createCommentSessionCache, type LineComment } from "./comments/session"
import { persisted } from "./persist"

export type { CommentInput, CommentTarget, LineComment } from "./comments/session"

function init() {
  const params = useParams()
  const sessions = createCommentSessionCache((target, record) => persisted(target, record))
  onCleanup(() => sessions.dispose())
  const session = createMemo(() => sessions.load(params.dir ?? "", params.id))

  return {
    ready: () => session().ready(),
    list: (file: string): LineComment[] => session().list(file),
    all: (): LineComment[] => session().all(),
    add: (input: CommentInput): LineComment => session().add(input),
    remove: (file: string, id: string) => session().remove(file, id),
    clear: () => session().clear(),
    focus: () => session().focus(),
    setFocus: (target: CommentTarget | null) => session().setFocus(target),
    clearFocus: () => session().clearFocus(),
    active: () => session().active(),
    setActive: (target: CommentTarget | null) => session().setActive(target),
    clearActive: () => session().clearActive(),
  }
}

export type CommentsValue = ReturnType<typeof init>

const context = createSimpleContext<CommentsValue>({ name: "Comments", init, gate: false })

export const CommentsProvider = context.provider
export const useComments = context.use
