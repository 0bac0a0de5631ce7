// The session route: the contexts that live exactly as long as one session is shown, around the
// session page. A change of session id (no id counts as "new") makes them all anew.

import { useParams } from "@solidjs/router"
import { lazy, Show } from "solid-js"
import { CommentsSeam, FileSeam, PromptSeam } from "../context/seams"
import { TerminalProvider } from "../context/terminal"

const Session = lazy(() => import("./session"))

export function SessionRoute() {
  const params = useParams()
  return (
    <Show when={params.id ?? "new"} keyed>
      {(_id) => (
        <TerminalProvider>
          <FileSeam>
            <PromptSeam>
              <CommentsSeam>
                <Session />
              </CommentsSeam>
            </PromptSeam>
          </FileSeam>
        </TerminalProvider>
      )}
    </Show>
  )
}
