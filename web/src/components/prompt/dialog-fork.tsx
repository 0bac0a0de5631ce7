// "Fork from message": picks one of the session's user messages, forks the session there and
// opens the new session with that message's prompt in the editor.

import { Dialog, useDialog } from "@larkspan/ui/dialog"
import { List } from "@larkspan/ui/list"
import { showToast } from "@larkspan/ui/toast"
import { useNavigate, useParams } from "@solidjs/router"
import { createMemo } from "solid-js"
import { useLanguage } from "../../context/language"
import { usePrompt } from "../../context/prompt"
import { useSDK } from "../../context/sdk"
import { useSync } from "../../context/sync"
import { extractPromptFromParts } from "./extract"
import { forkAtMessage } from "./fork"
import { type ForkEntry, forkEntries } from "./fork-list"

export function DialogFork() {
  const params = useParams()
  const navigate = useNavigate()
  const dialog = useDialog()
  const sdk = useSDK()
  const sync = useSync()
  const prompt = usePrompt()
  const language = useLanguage()
  const t = language.t

  const entries = createMemo(() => {
    const id = params.id
    if (!id) return []
    return forkEntries(sync.data.message[id] ?? [], (messageID) => sync.data.part[messageID])
  })
  const time = (created: number) =>
    new Date(created).toLocaleTimeString(language.locale(), { hour: "numeric", minute: "2-digit" })

  async function choose(entry: ForkEntry) {
    const sessionID = params.id
    if (!sessionID) return
    const restored = extractPromptFromParts(sync.data.part[entry.id] ?? [], {
      directory: sdk.directory,
      attachmentName: t("common.attachment"),
    })
    dialog.close()
    await forkAtMessage({
      client: sdk.client,
      sessionID,
      messageID: entry.id,
      prompt: restored,
      open: (id) => navigate(`/${params.dir}/session/${id}`),
      setPrompt: (value) => prompt.set(value),
      frame: (run) => void requestAnimationFrame(run),
      toast: (options) => void showToast(options),
      t,
    })
  }

  return (
    <Dialog title={t("command.session.fork")} data-component="dialog-fork">
      <List<ForkEntry>
        items={entries()}
        key={(entry) => entry.id}
        filterKeys={["text"]}
        search={{ placeholder: t("common.search.placeholder"), autofocus: true }}
        emptyMessage={t("dialog.fork.empty")}
        onSelect={(entry) => void choose(entry)}
      >
        {(entry) => (
          <div class="flex w-full items-center justify-between gap-2">
            <span class="truncate">{entry.text}</span>
            <span class="shrink-0 text-xs text-(--text-weak)">{time(entry.created)}</span>
          </div>
        )}
      </List>
    </Dialog>
  )
}
