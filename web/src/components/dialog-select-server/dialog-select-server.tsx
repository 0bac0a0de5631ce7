// The server dialog: the active server and the stored ones, by health; choose, add, edit, delete,
// and set the server that the shell connects to at its next start.

import { Button } from "@larkspan/ui/button"
import { Dialog } from "@larkspan/ui/dialog"
import { useDialog } from "@larkspan/ui/dialog"
import { List } from "@larkspan/ui/list"
import { useNavigate } from "@solidjs/router"
import { batch, createMemo, createSignal, Show, untrack } from "solid-js"
import { useLanguage } from "../../context/language"
import { usePlatform } from "../../context/platform"
import { useServer } from "../../context/server"
import { AddRow } from "./add-row"
import { createDefaultServer } from "./default-server"
import { EditRow } from "./edit-row"
import { createHealthMap, healthState } from "./health-map"
import { ServerRow } from "./server-row"
import { ServerRowMenu } from "./server-row-menu"

const RANK = { healthy: 1, unknown: 2, unhealthy: 3 } as const

const sameList = (a: readonly string[], b: readonly string[]) =>
  a.length === b.length && a.every((item, index) => item === b[index])

export function DialogSelectServer() {
  const server = useServer()
  const platform = usePlatform()
  const language = useLanguage()
  const dialog = useDialog()
  const navigate = useNavigate()
  const defaults = createDefaultServer()
  const [adding, setAdding] = createSignal(false)
  const [addChecking, setAddChecking] = createSignal(false)
  const [editing, setEditing] = createSignal<string>()

  const items = createMemo(
    () => {
      const active = server.url()
      return [active, ...server.list().filter((url) => url !== active)].filter(Boolean)
    },
    [],
    { equals: sameList },
  )
  const health = createHealthMap(items, (input, init) => platform.fetch(input, init))
  const current = () => items().find((url) => url === server.url()) ?? items()[0]
  const ordered = createMemo(() => {
    const first = current()
    const rank = (url: string) => (url === first ? 0 : RANK[healthState(health()[url])])
    return items()
      .map((url, index) => ({ url, index, rank: rank(url) }))
      .sort((a, b) => a.rank - b.rank || a.index - b.index)
      .map((entry) => entry.url)
  }, [], { equals: sameList })

  const choose = (url: string) => {
    if (health()[url]?.healthy === false) return
    dialog.close()
    server.setActive(url)
    navigate("/")
  }

  const add = (url: string) => {
    setAdding(false)
    dialog.close()
    server.add(url)
    navigate("/")
  }

  const replace = (old: string, url: string) => {
    setEditing(undefined)
    const active = untrack(server.url)
    batch(() => {
      server.add(url)
      server.remove(old)
      if (active !== old) server.setActive(active)
    })
  }

  const remove = (url: string) => {
    server.remove(url)
    void defaults.clearIf(url)
  }

  return (
    <Dialog title={language.t("dialog.server.title")} data-component="dialog-select-server">
      <List<string>
        items={ordered()}
        key={(url) => url}
        current={current()}
        search={{ placeholder: language.t("dialog.server.search.placeholder"), autofocus: true }}
        emptyMessage={language.t("dialog.server.empty")}
        onSelect={choose}
        onFilter={() => {
          if (adding() && !addChecking()) setAdding(false)
        }}
        itemWrapper={(url, row) => (
          <Show
            when={editing() !== url}
            fallback={
              <EditRow
                url={url}
                health={health()[url]}
                onSave={(next) => replace(url, next)}
                onCancel={() => setEditing(undefined)}
              />
            }
          >
            <div data-slot="server-item">
              {row}
              <ServerRowMenu
                isDefault={defaults.url() === url}
                onEdit={() => setEditing(url)}
                onSetDefault={() => void defaults.set(url)}
                onRemoveDefault={() => void defaults.clear()}
                onDelete={() => remove(url)}
              />
            </div>
          </Show>
        )}
      >
        {(url) => (
          <ServerRow
            url={url}
            health={health()[url]}
            isDefault={defaults.url() === url}
            isCurrent={url === current()}
          />
        )}
      </List>
      {/* After the list rather than inside it, so that a new order of the rows never remounts it. */}
      <Show when={adding()}>
        <AddRow onAdd={add} onClose={() => setAdding(false)} onCheckingChange={setAddChecking} />
      </Show>
      <div data-slot="dialog-select-server-footer">
        <Button variant="secondary" icon="plus-small" disabled={addChecking()} onClick={() => setAdding(true)}>
          {addChecking() ? language.t("dialog.server.add.checking") : language.t("dialog.server.add.button")}
        </Button>
      </div>
    </Dialog>
  )
}
