// The session route: the contexts of the open session around the session page. The page and these
// contexts stay mounted while the user moves between sessions of the directory; each follows the
// route's session id itself, and the page resets what belongs to one session.

import { Loading } from "../components/loading"
import { CommentsProvider } from "../context/comments"
import { FileProvider } from "../context/file"
import { PromptProvider } from "../context/prompt"
import { TerminalProvider } from "../context/terminal"
import { lazyComponent } from "../lazy-component"

// The page's code loads with the first session route; until then the route shows the loading
// placeholder in its own place, and a navigation never waits on it.
const Session = lazyComponent(() => import("./session"), { fallback: () => <Loading />, name: "session-page" })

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
