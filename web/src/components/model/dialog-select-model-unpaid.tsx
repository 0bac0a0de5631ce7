// Shown by the prompt's model button while no provider is connected: the free models, and the
// way to connect a popular provider.

import { Button } from "@larkspan/ui/button"
import { Dialog, useDialog } from "@larkspan/ui/dialog"
import { Icon } from "@larkspan/ui/icon"
import { List, type ListRef } from "@larkspan/ui/list"
import { ProviderIcon } from "@larkspan/ui/provider-icon"
import { Tag } from "@larkspan/ui/tag"
import { Tooltip } from "@larkspan/ui/tooltip"
import { onCleanup, onMount, Show } from "solid-js"
import { useLanguage } from "../../context/language"
import { useLocal } from "../../context/local"
import { type ListedModel, POPULAR_PROVIDERS, useProviders } from "../../context/models"
import type { Provider } from "../../sdk"
import { useProviderDialogs } from "../dialog-select-provider/use-provider-dialogs"
import { modelKey } from "./model-list"
import { ModelTooltip } from "./model-tooltip"

/** Popular providers in their list's order, then the others by name. */
export function sortProviders(providers: readonly Provider[]): Provider[] {
  const rank = (provider: Provider) => {
    const index = POPULAR_PROVIDERS.indexOf(provider.id)
    return index < 0 ? POPULAR_PROVIDERS.length : index
  }
  return [...providers].sort((a, b) => rank(a) - rank(b) || a.name.localeCompare(b.name))
}

export function DialogSelectModelUnpaid() {
  const dialog = useDialog()
  const language = useLanguage()
  const local = useLocal()
  const providers = useProviders()
  const providerDialogs = useProviderDialogs()
  let models: ListRef | undefined
  let listElement: HTMLDivElement | undefined

  // Keys typed anywhere but in the list itself move through the free models.
  onMount(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape" || !models) return
      if (listElement?.contains(event.target as Node)) return
      models.onKeyDown(event)
    }
    document.addEventListener("keydown", onKeyDown)
    onCleanup(() => document.removeEventListener("keydown", onKeyDown))
  })

  return (
    <Dialog data-dialog="select-model-unpaid" title={language.t("dialog.model.select.title")}>
      <div class="flex min-h-0 flex-col gap-4 px-2.5 pb-3">
        <section data-slot="unpaid-free-models" class="flex min-h-0 flex-col gap-1">
          <h3 class="px-2.5 text-sm font-medium">{language.t("dialog.model.unpaid.freeModels.title")}</h3>
          <div ref={listElement} class="contents">
          <List<ListedModel>
            ref={(ref) => (models = ref)}
            data-component="model-list"
            items={local.model.list()}
            key={modelKey}
            current={local.model.current()}
            onSelect={(model) => {
              local.model.set(model ? { providerID: model.provider.id, modelID: model.id } : undefined, { recent: true })
              dialog.close()
            }}
            itemWrapper={(model, row) => (
              <Tooltip placement="right-start" gutter={12} value={<ModelTooltip model={model} latest={model.latest} free />}>
                {row}
              </Tooltip>
            )}
          >
            {(model) => (
              <span class="flex items-center gap-2">
                <span data-slot="model-name">{model.name}</span>
                <Tag>{language.t("model.tag.free")}</Tag>
                <Show when={model.latest}>
                  <Tag>{language.t("model.tag.latest")}</Tag>
                </Show>
              </span>
            )}
          </List>
          </div>
        </section>
        <section data-slot="unpaid-add-more" class="flex flex-col gap-1 rounded-md border border-(--border-base) p-2">
          <h3 class="px-1 text-sm font-medium">{language.t("dialog.model.unpaid.addMore.title")}</h3>
          <List<Provider>
            items={sortProviders(providers.popular())}
            key={(provider) => provider.id}
            activeIcon="plus-small"
            onSelect={(provider) => provider && providerDialogs.connect(provider.id)}
          >
            {(provider) => (
              <span class="flex items-center gap-2">
                <ProviderIcon id={provider.id} class="size-4" />
                <span>{provider.name}</span>
              </span>
            )}
          </List>
          <Button variant="ghost" class="self-start" onClick={() => providerDialogs.selectProvider()}>
            <Icon name="dot-grid" size="small" />
            {language.t("dialog.provider.viewAll")}
          </Button>
        </section>
      </div>
    </Dialog>
  )
}
