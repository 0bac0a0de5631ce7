// What a model is: its maker and name with its tags, the inputs it takes, whether it reasons and
// its context limit.

import { Show } from "solid-js"
import { useLanguage } from "../../context/language"
import type { ListedModel } from "../../context/models"
import { makerKey, modelInputs, modelReasons } from "./model-maker"

export interface ModelTooltipProps {
  model: ListedModel
  latest?: boolean
  free?: boolean
}

const INPUT_KEYS: Record<string, string> = {
  text: "model.input.text",
  image: "model.input.image",
  audio: "model.input.audio",
  video: "model.input.video",
  pdf: "model.input.pdf",
}

export function ModelTooltip(props: ModelTooltipProps) {
  const language = useLanguage()
  const maker = () => {
    const key = makerKey(props.model)
    return key ? language.t(key) : props.model.provider.name
  }
  const tags = () => [
    ...(props.latest ? [language.t("model.tag.latest")] : []),
    ...(props.free ? [language.t("model.tag.free")] : []),
  ]
  const title = () => {
    const base = `${maker()} ${props.model.name}`
    return tags().length > 0 ? `${base} (${tags().join(", ")})` : base
  }
  const inputs = () => modelInputs(props.model).map((input) => (INPUT_KEYS[input] ? language.t(INPUT_KEYS[input]) : input))
  const context = () => new Intl.NumberFormat(language.locale()).format(props.model.limit?.context ?? 0)

  return (
    <div data-component="model-tooltip" class="flex flex-col gap-1 text-xs">
      <div data-slot="model-tooltip-title" class="font-medium">
        {title()}
      </div>
      <Show when={inputs().length > 0}>
        <div data-slot="model-tooltip-inputs">{language.t("model.tooltip.allows", { inputs: inputs().join(", ") })}</div>
      </Show>
      <div data-slot="model-tooltip-reasoning">
        {modelReasons(props.model) ? language.t("model.tooltip.reasoning.allowed") : language.t("model.tooltip.reasoning.none")}
      </div>
      <div data-slot="model-tooltip-context">{language.t("model.tooltip.context", { limit: context() })}</div>
    </div>
  )
}
