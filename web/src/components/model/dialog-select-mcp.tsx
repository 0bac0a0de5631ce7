// The tool servers of the current directory, each with a switch that connects or disconnects it.

import { Dialog } from "@larkspan/ui/dialog"
import { List } from "@larkspan/ui/list"
import { Switch } from "@larkspan/ui/switch"
import { showToast } from "@larkspan/ui/toast"
import { Show } from "solid-js"
import { reconcile } from "solid-js/store"
import { useLanguage } from "../../context/language"
import { useSDK } from "../../context/sdk"
import { useSync } from "../../context/sync"
import { type ApiError, errorMessage, type McpStatus } from "../../sdk"
import { createMcpToggle } from "./mcp-toggle"

interface McpItem {
  name: string
  status: McpStatus
}

const STATUS_KEYS: Record<string, string> = {
  connected: "mcp.status.connected",
  failed: "mcp.status.failed",
  needs_auth: "mcp.status.needs_auth",
  disabled: "mcp.status.disabled",
}

export function DialogSelectMcp() {
  const sdk = useSDK()
  const sync = useSync()
  const language = useLanguage()

  const items = (): McpItem[] =>
    Object.entries(sync.data.mcp ?? {})
      .map(([name, status]) => ({ name, status }))
      .sort((a, b) => a.name.localeCompare(b.name))
  const enabled = () => items().filter((item) => item.status.status === "connected").length

  const mcp = createMcpToggle({
    status: (name) => sync.data.mcp?.[name],
    connect: (name) => sdk.client.mcp.connect({ name }),
    disconnect: (name) => sdk.client.mcp.disconnect({ name }),
    readAll: async () => (await sdk.client.mcp.status()).data,
    replace: (statuses) => sync.set("mcp", reconcile(statuses)),
    onError: (error) =>
      showToast({
        variant: "error",
        title: language.t("common.requestFailed"),
        description: errorMessage(error as ApiError, language.t("common.requestFailed")),
      }),
  })

  return (
    <Dialog
      data-dialog="select-mcp"
      title={language.t("dialog.mcp.title")}
      description={language.t("dialog.mcp.description", { enabled: enabled(), total: items().length })}
    >
      <List<McpItem>
        items={items()}
        key={(item) => item.name}
        filterKeys={["name", "status.status"]}
        search={{ placeholder: language.t("common.search.placeholder"), autofocus: true }}
        emptyMessage={language.t("dialog.mcp.empty")}
        onSelect={(item) => item && void mcp.toggle(item.name)}
      >
        {(item) => (
          <span data-slot="mcp-row" data-name={item.name} data-status={item.status.status} class="flex w-full items-center gap-3">
            <span class="flex min-w-0 flex-1 flex-col items-start">
              <span class="flex items-center gap-2">
                <span data-slot="mcp-name" class="truncate">
                  {item.name}
                </span>
                <Show when={STATUS_KEYS[item.status.status]}>
                  {(key) => (
                    <span data-slot="mcp-status" class="text-xs text-(--text-weak)">
                      {language.t(key())}
                    </span>
                  )}
                </Show>
                <Show when={mcp.switching() === item.name}>
                  <span data-slot="mcp-switching" class="text-xs text-(--text-weak)">
                    {language.t("common.loading.ellipsis")}
                  </span>
                </Show>
              </span>
              <Show when={item.status.status === "failed" && "error" in item.status ? item.status.error : undefined}>
                {(error) => (
                  <span data-slot="mcp-error" class="truncate text-xs text-(--text-critical-base)">
                    {error()}
                  </span>
                )}
              </Show>
            </span>
            {/* The switch's own click must not also select the row. */}
            <span onClick={(event) => event.stopPropagation()}>
              <Switch
                checked={item.status.status === "connected"}
                disabled={mcp.switching() === item.name}
                onChange={() => void mcp.toggle(item.name)}
                aria-label={item.name}
              />
            </span>
          </span>
        )}
      </List>
    </Dialog>
  )
}
