import { Accordion as Kobalte } from "@kobalte/core/accordion"
import type { ComponentProps } from "solid-js"

const Root = (props: ComponentProps<typeof Kobalte>) => <Kobalte data-component="accordion" {...props} />
const Item = (props: ComponentProps<typeof Kobalte.Item>) => <Kobalte.Item data-slot="accordion-item" {...props} />
const Header = (props: ComponentProps<typeof Kobalte.Header>) => (
  <Kobalte.Header data-slot="accordion-header" {...props} />
)
const Trigger = (props: ComponentProps<typeof Kobalte.Trigger>) => (
  <Kobalte.Trigger data-slot="accordion-trigger" {...props} />
)
const Content = (props: ComponentProps<typeof Kobalte.Content>) => (
  <Kobalte.Content data-slot="accordion-content" {...props} />
)

export const Accordion = Object.assign(Root, { Item, Header, Trigger, Content })

/** An accordion header that sticks to the top of its scroll area. */
export function StickyAccordionHeader(props: ComponentProps<typeof Kobalte.Header>) {
  return <Kobalte.Header data-component="sticky-accordion-header" data-slot="accordion-header" {...props} />
}
