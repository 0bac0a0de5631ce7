import { DropdownMenu as Kobalte } from "@kobalte/core/dropdown-menu"
import type { ComponentProps, ValidComponent } from "solid-js"

// The accessible kit's menu with the kit's markup fixed on each part.

type Props<C extends ValidComponent> = ComponentProps<C>

const Trigger = (props: Props<typeof Kobalte.Trigger>) => <Kobalte.Trigger data-slot="dropdown-menu-trigger" {...props} />
const Icon = (props: Props<typeof Kobalte.Icon>) => <Kobalte.Icon data-slot="dropdown-menu-icon" {...props} />
const Content = (props: Props<typeof Kobalte.Content>) => (
  <Kobalte.Content data-component="dropdown-menu-content" {...props} />
)
const Arrow = (props: Props<typeof Kobalte.Arrow>) => <Kobalte.Arrow data-slot="dropdown-menu-arrow" {...props} />
const Separator = (props: Props<typeof Kobalte.Separator>) => (
  <Kobalte.Separator data-slot="dropdown-menu-separator" {...props} />
)
const Group = (props: Props<typeof Kobalte.Group>) => <Kobalte.Group data-slot="dropdown-menu-group" {...props} />
const GroupLabel = (props: Props<typeof Kobalte.GroupLabel>) => (
  <Kobalte.GroupLabel data-slot="dropdown-menu-group-label" {...props} />
)
const Item = (props: Props<typeof Kobalte.Item>) => <Kobalte.Item data-slot="dropdown-menu-item" {...props} />
const ItemLabel = (props: Props<typeof Kobalte.ItemLabel>) => (
  <Kobalte.ItemLabel data-slot="dropdown-menu-item-label" {...props} />
)
const ItemDescription = (props: Props<typeof Kobalte.ItemDescription>) => (
  <Kobalte.ItemDescription data-slot="dropdown-menu-item-description" {...props} />
)
const ItemIndicator = (props: Props<typeof Kobalte.ItemIndicator>) => (
  <Kobalte.ItemIndicator data-slot="dropdown-menu-item-indicator" {...props} />
)
const RadioGroup = (props: Props<typeof Kobalte.RadioGroup>) => (
  <Kobalte.RadioGroup data-slot="dropdown-menu-radio-group" {...props} />
)
const RadioItem = (props: Props<typeof Kobalte.RadioItem>) => (
  <Kobalte.RadioItem data-slot="dropdown-menu-radio-item" {...props} />
)
const CheckboxItem = (props: Props<typeof Kobalte.CheckboxItem>) => (
  <Kobalte.CheckboxItem data-slot="dropdown-menu-checkbox-item" {...props} />
)
const SubTrigger = (props: Props<typeof Kobalte.SubTrigger>) => (
  <Kobalte.SubTrigger data-slot="dropdown-menu-sub-trigger" {...props} />
)
const SubContent = (props: Props<typeof Kobalte.SubContent>) => (
  <Kobalte.SubContent data-component="dropdown-menu-sub-content" {...props} />
)

export const DropdownMenu = Object.assign((props: Props<typeof Kobalte>) => <Kobalte gutter={4} {...props} />, {
  Trigger,
  Icon,
  Portal: Kobalte.Portal,
  Content,
  Arrow,
  Separator,
  Group,
  GroupLabel,
  Item,
  ItemLabel,
  ItemDescription,
  ItemIndicator,
  RadioGroup,
  RadioItem,
  CheckboxItem,
  Sub: Kobalte.Sub,
  SubTrigger,
  SubContent,
})
