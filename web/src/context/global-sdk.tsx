// The `GlobalSDK` context: the active server's client without a directory, and the hub through
// which the server's one event stream is handed out by project directory ("global" for items
// that concern the whole server). It is made anew for every active server (see `ServerKey`).

import { createSimpleContext } from "@larkspan/ui/context/create-simple-context"
import { type Accessor, batch, createSignal, onCleanup, untrack } from "solid-js"
import { createFerncastClient, type FerncastClient, type ServerEvent } from "../sdk"
import { createEventHub, type EventHub } from "./event-hub"
import { startGlobalEventStream } from "./global-events"
import { usePlatform } from "./platform"
import { useServer } from "./server"

export interface GlobalSDKValue {
  /** The active address when the context was made. */
  url: string
  /** Its client; failed requests throw. */
  client: FerncastClient<true>
  /** Names are project directories or "global"; details are event payloads. */
  event: EventHub<ServerEvent>
  /**
   * Counts the times the event stream was reopened after it had been lost. Events may have
   * been missed meanwhile, so each change asks the stores to be refreshed.
   */
  reconnected: Accessor<number>
}

function init(): GlobalSDKValue {
  const platform = usePlatform()
  const server = useServer()
  const url = untrack(server.url)
  const fetch = (input: string, init?: RequestInit) => platform.fetch(input, init)
  const event = createEventHub<ServerEvent>()
  const [reconnected, setReconnected] = createSignal(0)

  const stream = startGlobalEventStream({
    url,
    fetch,
    emit: (items) => batch(() => items.forEach((item) => event.emit(item.directory, item.payload))),
    onReconnect: () => setReconnected((count) => count + 1),
  })
  onCleanup(() => stream.stop())

  return {
    url,
    client: createFerncastClient({ baseUrl: url, fetch, throwOnError: true }),
    event,
    reconnected,
  }
}

const context = createSimpleContext<GlobalSDKValue>({ name: "GlobalSDK", init })

export const GlobalSDKProvider = context.provider
export const useGlobalSDK = context.use
