// The views reach the kit's shared views through these two contexts, so the timeline and review
// code never import the renderer directly.

import type { Component } from "solid-js"
import { createSimpleContext } from "../context/create-simple-context"

export const CodeComponent = createSimpleContext({
  name: "CodeComponent",
  // biome-ignore lint: the provider hands over whatever component the application gives it.
  init: (props: { component: Component<any> }) => props.component,
})

export const DiffComponent = createSimpleContext({
  name: "DiffComponent",
  // biome-ignore lint: as above.
  init: (props: { component: Component<any> }) => props.component,
})
