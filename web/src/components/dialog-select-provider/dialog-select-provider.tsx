// The list of providers to connect, and the entry that adds a custom one.

import { Dialog, useDialog } from "@larkspan/ui/dialog"
import { List } from "@larkspan/ui/list"
import { ProviderIcon } from "@larkspan/ui/provider-icon"
import { Tag } from "@larkspan/ui/tag"
import { createMemo, Show } from "solid-js"
import { useLanguage } from "../../context/language"
import { POPULAR_PROVIDERS, useProviders } from "../../context/models"
import { DialogConnectProvider } from "../dialog-connect-provider/dialog-connect-provider"
import { DialogCustomProvider } from "../dialog-custom-provider/dialog-custom-provider"
import { compareProviders, CUSTOM_PROVIDER_ID, type ProviderEntry, providerEntries, providerGroup } from "./provider-order"

export function DialogSelectProvider() {
  const dialog = useDialog()
  const language = useLanguage()
  const providers = useProviders()
  const groupName = (entry: ProviderEntry) =>
    language.t(providerGroup(entry, POPULAR_PROVIDERS) === "popular" ? "dialog.provider.group.popular" : "dialog.provider.group.other")
  // Rebuilt when the language changes, so that the group names follow it.
  const items = createMemo(() => (language.locale(), providerEntries(providers.all())))

  return (
    <Dialog data-dialog="select-provider" transition title={language.t("command.provider.connect")}>
      <List<ProviderEntry>
        data-slot="select-provider-list"
        class="px-2.5 pb-3"
        items={items()}
        key={(entry) => entry.id}
        filterKeys={["id", "name"]}
        search={{ placeholder: language.t("dialog.provider.search.placeholder"), autofocus: true }}
        emptyMessage={language.t("dialog.provider.empty")}
        activeIcon="plus-small"
        groupBy={groupName}
        sortBy={(a, b) => compareProviders(a, b, POPULAR_PROVIDERS)}
        sortGroupsBy={(a, b) => {
          const popular = language.t("dialog.provider.group.popular")
          return (a.category === popular ? 0 : 1) - (b.category === popular ? 0 : 1)
        }}
        onSelect={(entry) => {
          if (!entry) return
          if (entry.id === CUSTOM_PROVIDER_ID) dialog.show(() => <DialogCustomProvider back="providers" />)
          else dialog.show(() => <DialogConnectProvider provider={entry.id} />)
        }}
      >
        {(entry) => (
          <span class="flex items-center gap-2" data-provider={entry.id}>
            <ProviderIcon id={entry.id === CUSTOM_PROVIDER_ID ? "synthetic" : entry.id} class="size-4" />
            <span>{entry.name}</span>
            <Show when={entry.id === CUSTOM_PROVIDER_ID}>
              <Tag>{language.t("settings.providers.tag.custom")}</Tag>
            </Show>
          </span>
        )}
      </List>
    </Dialog>
  )
}
