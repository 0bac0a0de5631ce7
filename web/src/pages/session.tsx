// SEAM: the session page comes later (the timeline, the prompt and the side panel). Until then the
// route shows which session of which directory it stands for.

import { useParams } from "@solidjs/router"
import { SessionFiles } from "../components/file-tabs/session-files"
import { useSDK } from "../context/sdk"

export default function Session() {
  const params = useParams()
  const sdk = useSDK()
  return (
    <div data-component="session-page" data-session={params.id ?? "new"} class="flex h-full w-full flex-col gap-1 p-6">
      <p data-slot="session-page-directory" class="text-sm font-medium">
        {sdk.directory}
      </p>
      <p data-slot="session-page-id" class="text-xs text-(--text-weak)">
        {params.id ?? "new"}
      </p>
      <SessionFiles />
    </div>
  )
}
