// Creating, renaming, resetting and deleting a project's workspaces (git worktrees that the
// server makes on new branches).

import { showToast, toaster } from "@larkspan/ui/toast"
import { useNavigate } from "@solidjs/router"
import { untrack } from "solid-js"
import { useGlobalSDK } from "../../context/global-sdk"
import { useGlobalSync, worktreeReadiness } from "../../context/global-sync"
import { useLanguage } from "../../context/language"
import { type LayoutProject, useLayout } from "../../context/layout"
import { encodeDirectory } from "../../pages/directory"
import type { ShellValue } from "../layout/shell"
import { errorMessage } from "../layout/shell-logic"
import { workspaceKey } from "../layout/workspace-key"
import { renameWrites } from "./workspace-order"

/** How long a new workspace may stay busy without its readiness event: the prompt's own wait. */
export const WORKSPACE_READY_TIMEOUT_MS = 5 * 60_000

export function createWorkspaceActions(shell: ShellValue) {
  const sdk = useGlobalSDK()
  const sync = useGlobalSync()
  const layout = useLayout()
  const language = useLanguage()
  const navigate = useNavigate()

  const failed = (title: string, error: unknown) =>
    showToast({ variant: "error", title: language.t(title), description: errorMessage(error, language.t("common.requestFailed")) })

  function renameWorkspace(directory: string, next: string, projectID?: string, branch?: string) {
    const writes = renameWrites(untrack(() => shell.page), directory, next, projectID, branch)
    if (!writes) return
    shell.editPage((record) => {
      record.workspaceName[writes.key] = writes.name
      if (writes.branch) {
        record.workspaceBranchName[writes.branch.projectID] ??= {}
        record.workspaceBranchName[writes.branch.projectID]![writes.branch.branch] = writes.name
      }
    })
  }

  async function createWorkspace(project: LayoutProject) {
    shell.forgetHover()
    const root = project.worktree
    let created: { directory?: string; branch?: string } | undefined
    try {
      created = (await sdk.client.worktree.create({ directory: root, worktreeCreateInput: {} })).data
    } catch (error) {
      failed("workspace.create.failed.title", error)
      return
    }
    const directory = created?.directory
    if (!directory) return
    shell.editPage((record) => {
      // Named after its branch, as a rename to the branch's name would store it.
      if (created.branch) {
        record.workspaceName[workspaceKey(directory)] = created.branch
        if (project.id) {
          record.workspaceBranchName[project.id] ??= {}
          record.workspaceBranchName[project.id]![created.branch] = created.branch
        }
      }
      record.workspaceExpanded[workspaceKey(directory)] = true
      if (workspaceKey(directory) !== directory) record.workspaceExpanded[directory] = true
      const previous = record.workspaceOrder[root] ?? []
      record.workspaceOrder[root] = [root, directory, ...previous.filter((item) => item !== root && item !== directory)]
    })
    shell.setBusy(directory, true)
    worktreeReadiness.pending(directory)
    // A readiness event that never comes must not leave the workspace busy for ever.
    const timer = setTimeout(() => shell.setBusy(directory, false), WORKSPACE_READY_TIMEOUT_MS)
    void worktreeReadiness.wait(directory).then(() => clearTimeout(timer))
    sync.child(directory)
    navigate(`/${encodeDirectory(directory)}/session`)
    layout.mobileSidebar.hide()
  }

  async function deleteWorkspace(root: string, directory: string) {
    if (workspaceKey(directory) === workspaceKey(root)) return
    shell.setBusy(directory, true)
    try {
      await sdk.client.worktree.remove({ directory: root, worktreeRemoveInput: { directory } })
    } catch (error) {
      failed("workspace.delete.failed.title", error)
      shell.setBusy(directory, false)
      return
    }
    shell.setBusy(directory, false)
    // Leave the deleted folder first, so that nothing on the page asks for it once it is gone.
    const shown = untrack(shell.route).directory
    if (shown && workspaceKey(shown) === workspaceKey(directory)) shell.navigateToProject(root)
    layout.projects.close(directory)
    layout.projects.open(root)
  }

  async function resetWorkspace(root: string, directory: string) {
    if (workspaceKey(directory) === workspaceKey(root)) return
    shell.setBusy(directory, true)
    const progress = showToast({
      persistent: true,
      title: language.t("workspace.resetting.title"),
      description: language.t("workspace.resetting.description"),
    })
    const sessions = await sdk.client.session
      .list({ directory, roots: true })
      .then((answer) => answer.data)
      .catch(() => [])
    try {
      await sdk.client.worktree.reset({ directory: root, worktreeResetInput: { directory } })
    } catch (error) {
      failed("workspace.reset.failed.title", error)
      shell.setBusy(directory, false)
      toaster.dismiss(progress)
      return
    }
    const archived = Date.now()
    await Promise.all(
      sessions
        .filter((session) => !session.time.archived)
        .map((session) =>
          sdk.client.session.update({ directory, sessionID: session.id, time: { archived } }).catch(() => undefined),
        ),
    )
    await sdk.client.instance.dispose({ directory }).catch(() => undefined)
    shell.setBusy(directory, false)
    toaster.dismiss(progress)
    showToast({
      variant: "success",
      title: language.t("workspace.reset.success.title"),
      description: language.t("workspace.reset.success.description"),
      actions: [
        {
          label: language.t("command.session.new"),
          onClick: () => {
            navigate(`/${encodeDirectory(directory)}/session`)
            layout.mobileSidebar.hide()
          },
        },
        { label: language.t("common.dismiss"), onClick: () => undefined },
      ],
    })
  }

  return { renameWorkspace, createWorkspace, deleteWorkspace, resetWorkspace }
}

export type WorkspaceActions = ReturnType<typeof createWorkspaceActions>

/** The count of sessions a reset archives. */
export function activeSessionCount(sessions: readonly { time: { archived?: number } }[]): number {
  return sessions.filter((session) => !session.time.archived).length
}

/** The dictionary key and count of the reset dialog's archive line. */
export function resetArchiveText(count: number): { key: string; count?: number } {
  if (count === 0) return { key: "workspace.reset.archived.none" }
  if (count === 1) return { key: "workspace.reset.archived.one" }
  return { key: "workspace.reset.archived.many", count }
}
