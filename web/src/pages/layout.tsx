// `Layout`: the directory route. Its segment is the project directory (base64url); while it
// decodes, the route provides that directory's client, store, the timeline's data and the local
// choices to everything below. A segment that does not decode shows one toast and goes home.

import { showToast } from "@larkspan/ui/toast"
import { type RouteSectionProps, useNavigate, useParams } from "@solidjs/router"
import { createEffect, createMemo, type JSX, Show } from "solid-js"
import { useLanguage } from "../context/language"
import { DataProvider } from "../components/timeline/data"
import { LocalProvider } from "../context/local"
import { SDKProvider, useSDK } from "../context/sdk"
import { SyncProvider, useSync } from "../context/sync"
import { decodeDirectory } from "./directory"

/**
 * The last invalid segment handled, for the whole page: visiting it again shows no second toast
 * until another invalid segment was handled.
 */
let lastInvalid: string | undefined

export function Layout(props: RouteSectionProps) {
  const params = useParams()
  const navigate = useNavigate()
  const language = useLanguage()
  const directory = createMemo(() => decodeDirectory(params.dir))

  createEffect(() => {
    const segment = params.dir
    if (segment === undefined || directory() !== undefined) return
    if (segment !== lastInvalid) {
      lastInvalid = segment
      showToast({
        variant: "error",
        title: language.t("common.requestFailed"),
        description: language.t("directory.error.invalidUrl"),
      })
    }
    navigate("/", { replace: true })
  })

  return (
    <Show when={directory()} keyed>
      {(decoded) => (
        <SDKProvider directory={decoded}>
          <SyncProvider>
            <DirectoryData segment={params.dir!}>
              <LocalProvider>{props.children}</LocalProvider>
            </DirectoryData>
          </SyncProvider>
        </SDKProvider>
      )}
    </Show>
  )
}

/** The timeline's `Data` context over this directory's store and client. */
function DirectoryData(props: { segment: string; children?: JSX.Element }) {
  const sdk = useSDK()
  const sync = useSync()
  const navigate = useNavigate()
  return (
    <DataProvider
      data={sync.data}
      directory={sdk.directory}
      onPermissionRespond={(input) => sdk.client.permission.respond(input)}
      onQuestionReply={(input) => sdk.client.question.reply(input)}
      onQuestionReject={(input) => sdk.client.question.reject(input)}
      onNavigateToSession={(sessionID) => navigate(`/${props.segment}/session/${sessionID}`)}
    >
      {props.children}
    </DataProvider>
  )
}
