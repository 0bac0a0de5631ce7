// The session route: the contexts that live exactly as long as one session is shown, around the
// session page. A change of session id (no id counts as "new") makes them all anew.

import { useParams } from "@solidjs/router"
import { lazy, Show } from "solid-js"
import { CommentsProvider } from "../context/comments"
import { FileProvider } from "../context/file"
import { PromptSeam, TerminalSeam } from "../context/seams"

const Session = lazy(() => import("./session"))

export function SessionRoute() {
  const params = useParams()
  return (
    <Show when={params.id ?? "new"} keyed>
      {(_id) => (
        <TerminalSeam>
          <FileProvider>
            <PromptSeam>
              <CommentsProvider>
                <Session />
              </CommentsProvider>
            </PromptSeam>
          </FileProvider>
        </TerminalSeam>
      )}
    </Show>
  )
}
