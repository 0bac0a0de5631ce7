import { type JSX, Show } from "solid-js"
import { useI18n } from "../context/i18n"
import { Icon } from "../icon"
import { IconButton } from "../icon-button"

export interface ListSearchOptions {
  placeholder?: string
  autofocus?: boolean
  hideIcon?: boolean
  class?: string
  /** An element placed beside the search box. */
  action?: JSX.Element
}

export interface ListSearchProps extends ListSearchOptions {
  value: string
  onInput: (text: string) => void
  onClear: () => void
  inputRef: (input: HTMLInputElement) => void
}

export function ListSearch(props: ListSearchProps) {
  const i18n = useI18n()
  let input: HTMLInputElement | undefined
  let action: HTMLDivElement | undefined

  // A press anywhere in the search area (but the action) focuses the input and goes no further.
  const onPointerDown = (event: PointerEvent) => {
    const target = event.target as Node
    if (action?.contains(target)) return
    event.stopPropagation()
    if (target === input) return
    event.preventDefault()
    input?.focus()
  }

  return (
    <div data-slot="list-search-wrapper" class={props.class}>
      <div data-slot="list-search" onPointerDown={onPointerDown}>
        <div data-slot="list-search-container">
          <Show when={!props.hideIcon}>
            <Icon name="magnifying-glass" />
          </Show>
          <input
            ref={(element) => {
              input = element
              props.inputRef(element)
            }}
            data-slot="list-search-input"
            type="text"
            value={props.value}
            placeholder={props.placeholder}
            autofocus={props.autofocus}
            autocomplete="off"
            autocapitalize="off"
            spellcheck={false}
            onInput={(event) => props.onInput(event.currentTarget.value)}
          />
          <Show when={props.value}>
            <IconButton
              data-slot="list-search-clear"
              icon="circle-x"
              variant="ghost"
              size="small"
              aria-label={i18n.t("ui.list.clearFilter")}
              onClick={() => props.onClear()}
            />
          </Show>
        </div>
        <Show when={props.action}>
          <div ref={action} data-slot="list-search-action">
            {props.action}
          </div>
        </Show>
      </div>
    </div>
  )
}
