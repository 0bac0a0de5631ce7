import { HoverCard as Kobalte, type HoverCardRootProps } from "@kobalte/core/hover-card"
import { type JSX, splitProps } from "solid-js"

export interface HoverCardProps extends Omit<HoverCardRootProps, "children"> {
  trigger: JSX.Element
  /** Where the card's content is mounted (the document body by default). */
  mount?: Node
  class?: string
  children?: JSX.Element
}

export function HoverCard(props: HoverCardProps) {
  const [local, rest] = splitProps(props, ["trigger", "mount", "class", "children"])
  return (
    <Kobalte gutter={4} {...rest}>
      <Kobalte.Trigger as="div" data-slot="hover-card-trigger">
        {local.trigger}
      </Kobalte.Trigger>
      <Kobalte.Portal mount={local.mount}>
        <Kobalte.Content data-component="hover-card-content" class={local.class}>
          <div data-slot="hover-card-body">{local.children}</div>
        </Kobalte.Content>
      </Kobalte.Portal>
    </Kobalte>
  )
}
