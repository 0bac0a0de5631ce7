// `NewSessionView`: with no session chosen, where a new session will run: the project's root, the
// branch or sandbox, and when the project last changed.

import { Icon } from "@larkspan/ui/icon"
import { DateTime } from "luxon"
import { createMemo, Show } from "solid-js"
import { useLanguage } from "../../context/language"
import { useSDK } from "../../context/sdk"
import { useSync } from "../../context/sync"

export interface NewSessionViewProps {
  /** "main" or a sandbox directory. */
  worktree: string
}

/** The sandbox folder's name, or the main branch's label. */
export function worktreeLabel(input: {
  choice: string
  projectWorktree: string | undefined
  directory: string
  branch: string | undefined
  t: (key: string, params?: Record<string, string | number>) => string
}): string {
  if (input.choice !== "main") return lastSegment(input.choice)
  const inSandbox = !!input.projectWorktree && input.directory !== input.projectWorktree
  if (!inSandbox && input.branch) return input.t("session.new.worktree.mainWithBranch", { branch: input.branch })
  return input.t("session.new.worktree.main")
}

export function lastSegment(path: string): string {
  const trimmed = path.replace(/[\\/]+$/, "")
  return trimmed.slice(Math.max(trimmed.lastIndexOf("/"), trimmed.lastIndexOf("\\")) + 1)
}

export function NewSessionView(props: NewSessionViewProps) {
  const sync = useSync()
  const sdk = useSDK()
  const language = useLanguage()
  const t = language.t
  const project = () => sync.project
  const choices = createMemo(() => ["main", ...((project()?.sandboxes as string[] | undefined) ?? [])])
  const choice = () => (choices().includes(props.worktree) ? props.worktree : "main")
  const root = () => project()?.worktree || sync.data.path.directory || sdk.directory
  const parent = () => {
    const path = root() ?? ""
    const name = lastSegment(path)
    return path.slice(0, path.length - name.length - (path.endsWith("/") ? 1 : 0))
  }
  const label = () =>
    worktreeLabel({
      choice: choice(),
      projectWorktree: project()?.worktree,
      directory: sync.data.path.directory,
      branch: sync.data.vcs?.branch,
      t,
    })
  const modified = () => {
    const time = project()?.time?.updated ?? project()?.time?.created
    return time ? (DateTime.fromMillis(time).setLocale(language.locale()).toRelative() ?? "") : ""
  }

  return (
    <div
      data-component="new-session-view"
      class="mx-auto flex h-full w-full max-w-3xl flex-col justify-end gap-3 px-6"
      // The page sets --prompt-height once the prompt dock has been measured.
      style={{ "padding-bottom": "calc(var(--prompt-height, 11.25rem) + 64px)" }}
    >
      <h1 class="text-xl font-medium">{t("command.session.new")}</h1>
      <div data-slot="new-session-root" class="flex items-center gap-2 text-sm select-text">
        <Icon name="folder" size="small" />
        <span data-slot="session-page-directory" class="min-w-0 truncate">
          <span class="text-(--text-weak)">{parent()}</span>
          <span class="font-medium">{lastSegment(root() ?? "")}</span>
        </span>
      </div>
      <div data-slot="new-session-worktree" class="flex items-center gap-2 text-sm">
        <Icon name="branch" size="small" />
        <span>{label()}</span>
      </div>
      <Show when={project()}>
        <div data-slot="new-session-modified" class="flex items-center gap-2 text-sm text-(--text-weak)">
          <Icon name="pencil-line" size="small" />
          <span>{t("session.new.lastModified")}</span>
          <span>{modified()}</span>
        </div>
      </Show>
    </div>
  )
}
