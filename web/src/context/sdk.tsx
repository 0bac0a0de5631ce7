// The `SDK` context of one project route: a client for the active server and the route's
// directory, and a hub that re-emits that directory's events under their type.

import { createSimpleContext } from "@larkspan/ui/context/create-simple-context"
import { createEffect, createMemo, onCleanup } from "solid-js"
import { createFerncastClient, type FerncastClient, type ServerEvent } from "../sdk"
import { createEventHub, type EventHub } from "./event-hub"
import { useGlobalSDK } from "./global-sdk"
import { usePlatform } from "./platform"

export interface SDKProps {
  directory: string
}

export interface SDKValue {
  readonly directory: string
  /** A client for the directory; rebuilt when the directory changes; failed requests throw. */
  readonly client: FerncastClient<true>
  /** Names are event types. */
  event: EventHub<ServerEvent>
  url: string
}

function init(props: SDKProps): SDKValue {
  const platform = usePlatform()
  const global = useGlobalSDK()
  const event = createEventHub<ServerEvent>()
  const client = createMemo(() =>
    createFerncastClient({
      baseUrl: global.url,
      directory: props.directory,
      fetch: (input, init) => platform.fetch(input, init),
      throwOnError: true,
    }),
  )

  createEffect(() => {
    const off = global.event.on(props.directory, (payload) => event.emit(payload.type, payload))
    onCleanup(off)
  })

  return {
    get directory() {
      return props.directory
    },
    get client() {
      return client()
    },
    event,
    url: global.url,
  }
}

const context = createSimpleContext<SDKValue, SDKProps>({ name: "SDK", init })

export const SDKProvider = context.provider
export const useSDK = context.use
