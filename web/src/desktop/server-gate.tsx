// `ServerGate`: holds the interface back until the shell has answered `await_initialization`,
// showing the splash meanwhile; a rejection is rethrown for the error boundary above.

import { createResource, type JSX, Show } from "solid-js"
import { SplashScreen } from "../pages/splash"
import { type InitStep, type ServerReadyData, shellCommands } from "./bindings"
import { createChannel } from "./page-api"

export interface ServerGateProps {
  /** Called once with the answer, before the children render. */
  onReady?: (data: ServerReadyData) => void
  children: (data: ServerReadyData) => JSX.Element
}

export function ServerGate(props: ServerGateProps) {
  const [ready] = createResource(async () => {
    // The start-up steps streamed into the channel are not shown.
    const data = await shellCommands.awaitInitialization(createChannel<InitStep>())
    props.onReady?.(data)
    return data
  })
  return (
    <Show when={ready()} fallback={<SplashScreen />} keyed>
      {(data) => props.children(data)}
    </Show>
  )
}
