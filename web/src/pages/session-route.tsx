// The session route: the contexts of the open session around the session page. The page and these
// contexts stay mounted while the user moves between sessions of the directory; each follows the
// route's session id itself, and the page resets what belongs to one session.

import { lazy } from "solid-js"
import { CommentsProvider } from "../context/comments"
import { FileProvider } from "../context/file"
import { PromptProvider } from "../context/prompt"
import { TerminalProvider } from "../context/terminal"

const Session = lazy(() => import("./session"))

export function SessionRoute() {
  return (
    <TerminalProvider>
      <FileProvider>
        <PromptProvider>
          <CommentsProvider>
            <Session />
          </CommentsProvider>
        </PromptProvider>
      </FileProvider>
    </TerminalProvider>
  )
}
