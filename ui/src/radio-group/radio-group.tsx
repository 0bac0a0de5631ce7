import { SegmentedControl as Kobalte } from "@kobalte/core/segmented-control"
import { type ComponentProps, For, type JSX, splitProps } from "solid-js"

export interface RadioGroupProps<T> extends Omit<ComponentProps<"div">, "onSelect" | "onChange" | "children" | "defaultValue" | "ref"> {
  options: readonly T[]
  /** The chosen option (controlled). */
  current?: T
  /** The option chosen at first (uncontrolled). */
  defaultValue?: T
  /** An option's key; default its text form. */
  value?: (option: T) => string
  /** An option's label; default its text form. */
  label?: (option: T) => JSX.Element
  /** Called with the option whose key was chosen. */
  onSelect?: (option: T | undefined) => void
  size?: "medium" | "small"
  disabled?: boolean
  name?: string
}

/** A segmented control: one of a few options, marked by a sliding indicator. */
export function RadioGroup<T>(props: RadioGroupProps<T>) {
  const [local, rest] = splitProps(props, [
    "options",
    "current",
    "defaultValue",
    "value",
    "label",
    "onSelect",
    "size",
    "disabled",
    "name",
  ])
  const keyOf = (option: T) => (local.value ? local.value(option) : String(option))
  const labelOf = (option: T) => (local.label ? local.label(option) : String(option))
  const selected = () => (local.current === undefined ? undefined : keyOf(local.current))

  return (
    <Kobalte
      data-component="radio-group"
      data-size={local.size ?? "medium"}
      value={"current" in props ? (selected() ?? "") : undefined}
      defaultValue={local.defaultValue === undefined ? undefined : keyOf(local.defaultValue)}
      onChange={(key) => local.onSelect?.(local.options.find((option) => keyOf(option) === key))}
      disabled={local.disabled}
      name={local.name}
      {...rest}
    >
      <div role="presentation" data-slot="radio-group-wrapper">
        <Kobalte.Indicator data-slot="radio-group-indicator" />
        <div role="presentation" data-slot="radio-group-items">
          <For each={local.options}>
            {(option) => (
              <Kobalte.Item value={keyOf(option)} data-slot="radio-group-item">
                <Kobalte.ItemInput data-slot="radio-group-item-input" />
                <Kobalte.ItemLabel data-slot="radio-group-item-label">{labelOf(option)}</Kobalte.ItemLabel>
              </Kobalte.Item>
            )}
          </For>
        </div>
      </div>
    </Kobalte>
  )
}
