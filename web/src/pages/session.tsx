// SEAM: the session page comes later (the timeline, the prompt and the side panel). Until then the
// route shows which session of which directory it stands for, with the terminal panel below.

import { useParams } from "@solidjs/router"
import { SessionTerminalSeam } from "../components/terminal/session-terminal-seam"
import { useSDK } from "../context/sdk"

export default function Session() {
  const params = useParams()
  const sdk = useSDK()
  return (
    <div data-component="session-page" data-session={params.id ?? "new"} class="flex h-full w-full flex-col">
      <div class="flex min-h-0 flex-1 flex-col gap-1 p-6">
        <p data-slot="session-page-directory" class="text-sm font-medium">
          {sdk.directory}
        </p>
        <p data-slot="session-page-id" class="text-xs text-(--text-weak)">
          {params.id ?? "new"}
        </p>
      </div>
      <SessionTerminalSeam />
    </div>
  )
}
