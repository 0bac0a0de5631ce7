// The filterable list of the models a person may pick, grouped by provider, the current one
// marked. Picking one makes it the current agent's model and a recent one.

import { List } from "@larkspan/ui/list"
import { Tag } from "@larkspan/ui/tag"
import { Tooltip } from "@larkspan/ui/tooltip"
import { type JSX, Show } from "solid-js"
import { useLanguage } from "../../context/language"
import { useLocal } from "../../context/local"
import { type ListedModel, POPULAR_PROVIDERS } from "../../context/models"
import { keyText } from "../../context/models/logic"
import { ModelTooltip } from "./model-tooltip"

export interface ModelListProps {
  /** Only this provider's models. */
  provider?: string
  onSelect: () => void
  class?: string
  /** Placed in the search row. */
  action?: JSX.Element
}

export const modelKey = (model: ListedModel) => keyText({ providerID: model.provider.id, modelID: model.id })

/** Popular providers first, in their list's order; the others keep theirs. */
export function popularFirst(a: { category: string }, b: { category: string }, popularNames: readonly string[]): number {
  const rank = (name: string) => {
    const index = popularNames.indexOf(name)
    return index < 0 ? popularNames.length : index
  }
  return rank(a.category) - rank(b.category)
}

export function ModelList(props: ModelListProps) {
  const local = useLocal()
  const language = useLanguage()

  const items = () =>
    local.model
      .list()
      .filter((model) => local.model.visible({ providerID: model.provider.id, modelID: model.id }))
      .filter((model) => !props.provider || model.provider.id === props.provider)

  const popularNames = () =>
    POPULAR_PROVIDERS.map((id) => local.model.list().find((model) => model.provider.id === id)?.provider.name).filter(
      (name): name is string => name !== undefined,
    )

  return (
    <List<ListedModel>
      data-component="model-list"
      class={props.class}
      items={items()}
      key={modelKey}
      current={local.model.current()}
      filterKeys={["provider.name", "name", "id"]}
      sortBy={(a, b) => a.name.localeCompare(b.name)}
      groupBy={(model) => model.provider.name}
      sortGroupsBy={(a, b) => popularFirst(a, b, popularNames())}
      search={{ placeholder: language.t("dialog.model.search.placeholder"), autofocus: true, action: props.action }}
      emptyMessage={language.t("dialog.model.empty")}
      onSelect={(model) => {
        local.model.set(model ? { providerID: model.provider.id, modelID: model.id } : undefined, { recent: true })
        props.onSelect()
      }}
      itemWrapper={(model, row) => (
        <Tooltip placement="right-start" gutter={12} value={<ModelTooltip model={model} latest={model.latest} free={false} />}>
          {row}
        </Tooltip>
      )}
    >
      {(model) => (
        <span data-slot="model-row" class="flex min-w-0 items-center gap-2">
          <span data-slot="model-name" class="truncate">
            {model.name}
          </span>
          <Show when={model.latest}>
            <Tag>{language.t("model.tag.latest")}</Tag>
          </Show>
        </span>
      )}
    </List>
  )
}
