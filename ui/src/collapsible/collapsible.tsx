import { Collapsible as Kobalte } from "@kobalte/core/collapsible"
import { type ComponentProps, splitProps } from "solid-js"
import { Icon } from "../icon"

type RootProps = ComponentProps<typeof Kobalte> & { variant?: "normal" | "ghost" }

function Root(props: RootProps) {
  const [local, rest] = splitProps(props, ["variant"])
  return <Kobalte data-component="collapsible" data-variant={local.variant ?? "normal"} {...rest} />
}

const Trigger = (props: ComponentProps<typeof Kobalte.Trigger>) => (
  <Kobalte.Trigger data-slot="collapsible-trigger" {...props} />
)
const Content = (props: ComponentProps<typeof Kobalte.Content>) => (
  <Kobalte.Content data-slot="collapsible-content" {...props} />
)
const Arrow = (props: ComponentProps<"span">) => (
  <span data-slot="collapsible-arrow" {...props}>
    <Icon name="chevron-grabber-vertical" size="small" />
  </span>
)

export const Collapsible = Object.assign(Root, { Trigger, Content, Arrow })
