// SEAM: stands for the session side panel's file parts until the side panel lands: the file
// tree, a plain strip of the session's file tabs (from layout state) and the active file tab.
// Comments added in a tab are listed as the prompt's context items would show them.

import { CodeComponent } from "@larkspan/ui/code/context"
import { useParams } from "@solidjs/router"
import { For, Show } from "solid-js"
import { useComments } from "../../context/comments"
import { useFile } from "../../context/file"
import { useLanguage } from "../../context/language"
import { useLayout } from "../../context/layout"
import { FileTree } from "../file-tree"
import { FileTabContent } from "./file-tab-content"

export function SessionFiles() {
  const params = useParams()
  const layout = useLayout()
  const file = useFile()
  const comments = useComments()
  const language = useLanguage()
  const key = () => (params.id ? `${params.dir}/${params.id}` : (params.dir ?? ""))
  const tabs = layout.tabs(key)
  const view = layout.view(key)
  const fileTabs = () => tabs.all().filter((tab) => tab.startsWith("file://"))
  const active = () => {
    const current = tabs.active()
    return current?.startsWith("file://") ? current : undefined
  }

  return (
    <div data-component="session-files" class="flex min-h-0 flex-1 flex-col gap-2">
      <div data-slot="session-files-tree" class="max-h-48 shrink-0 overflow-auto">
        <FileTree path="" onFileClick={(node) => tabs.open(file.tab(node.path))} />
      </div>
      <div class="flex min-h-0 min-w-0 flex-1 flex-col">
        <div data-slot="session-files-tabs" role="tablist" class="flex shrink-0 gap-1 overflow-x-auto text-sm">
          <For each={fileTabs()}>
            {(tab) => (
              <span class="flex items-center rounded-md" classList={{ "bg-(--surface-raised-base)": active() === tab }}>
                <button
                  type="button"
                  role="tab"
                  data-tab={tab}
                  aria-selected={active() === tab}
                  class="px-2 py-1"
                  onClick={() => tabs.setActive(tab)}
                >
                  {file.pathFromTab(tab)?.split("/").pop()}
                </button>
                <button type="button" aria-label={language.t("common.close")} class="px-1" onClick={() => tabs.close(tab)}>
                  ×
                </button>
              </span>
            )}
          </For>
        </div>
        <Show when={active()} keyed>
          {(tab) => (
            <FileTabContent
              tab={tab}
              activeTab={active}
              tabs={tabs}
              view={view}
              handoffFiles={() => undefined}
              file={file}
              comments={comments}
              language={language}
              codeComponent={CodeComponent.use()}
              addCommentToContext={(input) => comments.add(input)}
            />
          )}
        </Show>
        <ul data-slot="session-files-context" class="flex shrink-0 flex-wrap gap-1 text-xs">
          <For each={comments.all()}>
            {(comment) => (
              <li data-comment-id={comment.id} class="rounded bg-(--surface-raised-base) px-2 py-0.5">
                {comment.file}: {comment.comment}
              </li>
            )}
          </For>
        </ul>
      </div>
    </div>
  )
}
