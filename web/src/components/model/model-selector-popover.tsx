// The prompt's model button: a popover with the model list above the trigger.

import type { JSX, ValidComponent } from "solid-js"
import { useLanguage } from "../../context/language"
import { ModelList } from "./model-list"
import { SelectorPopover } from "./selector-popover"

export interface ModelSelectorPopoverProps {
  provider?: string
  triggerAs?: ValidComponent
  triggerProps?: Record<string, unknown>
  children?: JSX.Element
}

export function ModelSelectorPopover(props: ModelSelectorPopoverProps) {
  const language = useLanguage()
  return (
    <SelectorPopover
      triggerAs={props.triggerAs}
      triggerProps={props.triggerProps}
      title={language.t("dialog.model.select.title")}
      contentProps={{ "data-component": "model-selector-popover" }}
      content={(close) => <ModelList provider={props.provider} action={<></>} onSelect={close} class="min-h-0 flex-1" />}
    >
      {props.children}
    </SelectorPopover>
  )
}
