import { Select as Kobalte } from "@kobalte/core/select"
import { createEffect, createMemo, createSignal, type JSX, on, onCleanup, splitProps } from "solid-js"
import { Button, type ButtonSize, type ButtonVariant } from "../button"
import { Icon } from "../icon"
import { makeHighlight } from "./use-highlight"

interface Section<T> {
  category: string
  options: T[]
}

export interface SelectProps<T> {
  options: readonly T[]
  /** The selected option. */
  current?: T
  /** An option's key; default its text form. */
  value?: (option: T) => string
  /** An option's label; default its text form. */
  label?: (option: T) => string
  groupBy?: (option: T) => string
  placeholder?: string
  valueClass?: string
  onSelect?: (option: T | undefined) => void
  /** Called when an option is highlighted; what it returns is run when the highlight ends. */
  onHighlight?: (option: T) => void | (() => void)
  onOpenChange?: (open: boolean) => void
  /** Custom row content. */
  children?: (option: T) => JSX.Element
  triggerStyle?: JSX.CSSProperties
  triggerVariant?: "settings"
  size?: ButtonSize
  variant?: ButtonVariant
  disabled?: boolean
  class?: string
  classList?: Record<string, boolean | undefined>
}

function sections<T>(options: readonly T[], groupBy: (option: T) => string): Section<T>[] {
  const groups = new Map<string, T[]>()
  for (const option of options) {
    const category = groupBy(option)
    const members = groups.get(category)
    if (members) members.push(option)
    else groups.set(category, [option])
  }
  return Array.from(groups, ([category, members]) => ({ category, options: members }))
}

export function Select<T>(props: SelectProps<T>) {
  const [local, rest] = splitProps(props, [
    "options",
    "current",
    "value",
    "label",
    "groupBy",
    "placeholder",
    "valueClass",
    "onSelect",
    "onHighlight",
    "onOpenChange",
    "children",
    "triggerStyle",
    "triggerVariant",
    "size",
    "variant",
    "disabled",
  ])
  const keyOf = (option: T) => (local.value ? local.value(option) : String(option))
  const labelOf = (option: T) => (local.label ? local.label(option) : String(option))

  // The option chosen here; a new `current` from the caller takes over again.
  const [chosen, setChosen] = createSignal<{ option: T | undefined }>()
  createEffect(on(() => local.current, () => setChosen(undefined), { defer: true }))
  const selected = () => {
    const pick = chosen()
    return pick ? pick.option : local.current
  }

  const highlight = makeHighlight(keyOf, () => local.onHighlight)
  onCleanup(highlight.release)

  const grouped = createMemo(() => (local.groupBy ? sections(local.options, local.groupBy) : undefined))
  const settings = () => local.triggerVariant === "settings"

  return (
    <Kobalte<T, Section<T>>
      data-component="select"
      data-trigger-style={local.triggerVariant}
      options={(grouped() ?? local.options) as T[]}
      optionValue={(option) => keyOf(option as T)}
      optionTextValue={(option) => labelOf(option as T)}
      optionGroupChildren={local.groupBy ? "options" : undefined}
      value={selected() ?? null}
      onChange={(option) => {
        const value = option ?? undefined
        setChosen({ option: value })
        local.onSelect?.(value)
        highlight.release()
      }}
      onOpenChange={(open) => {
        if (!open) highlight.release()
        local.onOpenChange?.(open)
      }}
      placeholder={local.placeholder}
      disabled={local.disabled}
      gutter={4}
      placement={settings() ? "bottom-end" : "bottom-start"}
      sameWidth={false}
      sectionComponent={(section) => (
        <Kobalte.Section data-slot="select-section">{section.section.rawValue.category}</Kobalte.Section>
      )}
      itemComponent={(item) => (
        <Kobalte.Item
          item={item.item}
          data-slot="select-select-item"
          onPointerEnter={() => highlight.highlight(item.item.rawValue)}
          onPointerMove={() => highlight.highlight(item.item.rawValue)}
          onFocus={() => highlight.highlight(item.item.rawValue)}
        >
          <Kobalte.ItemLabel data-slot="select-select-item-label">
            {local.children ? local.children(item.item.rawValue) : labelOf(item.item.rawValue)}
          </Kobalte.ItemLabel>
          <Kobalte.ItemIndicator data-slot="select-select-item-indicator">
            <Icon name="check-small" size="small" />
          </Kobalte.ItemIndicator>
        </Kobalte.Item>
      )}
      {...rest}
    >
      <Kobalte.Trigger
        as={Button}
        data-slot="select-select-trigger"
        size={local.size}
        variant={local.variant}
        style={local.triggerStyle}
      >
        <Kobalte.Value<T> data-slot="select-select-trigger-value" class={local.valueClass}>
          {(state) => {
            const option = state.selectedOption()
            return option === undefined || option === null ? (local.placeholder ?? "") : labelOf(option)
          }}
        </Kobalte.Value>
        <Kobalte.Icon data-slot="select-select-trigger-icon">
          <Icon name={settings() ? "selector" : "chevron-down"} size="small" />
        </Kobalte.Icon>
      </Kobalte.Trigger>
      <Kobalte.Portal>
        <Kobalte.Content data-component="select-content" data-trigger-style={local.triggerVariant}>
          <Kobalte.Listbox data-slot="select-select-content-list" />
        </Kobalte.Content>
      </Kobalte.Portal>
    </Kobalte>
  )
}

export type { Section as SelectSection }
