// `ServerKey`: everything inside it is made anew whenever the active server's address changes,
// so that clients, the event stream and the stores never outlive the server they belong to.

import { type JSX, Show } from "solid-js"
import { useServer } from "./server"

export function ServerKey(props: { children?: JSX.Element }) {
  const server = useServer()
  return (
    <Show when={server.url()} keyed>
      {(_url) => props.children}
    </Show>
  )
}
