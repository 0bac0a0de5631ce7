// The sidebar's project list as the Layout context offers it: the `Server` context's entries with
// sandboxes folded into their roots, each combined with its project, and a colour for each.

import { batch, createEffect, createMemo, on, untrack } from "solid-js"
import { createStore } from "solid-js/store"
import type { FerncastClient } from "../../sdk"
import type { GlobalSyncValue } from "../global-sync"
import type { ServerValue } from "../server"
import { assignColours, decorateProject, foldSandboxes, type LayoutProject, rootFor as rootOf, sandboxOwners } from "./projects"

export interface ProjectListDeps {
  server: ServerValue
  sync: GlobalSyncValue
  client: FerncastClient<true>
  random: () => number
}

export function createProjectList(deps: ProjectListDeps) {
  const { server, sync } = deps
  const random = deps.random

  const owners = createMemo(() => sandboxOwners(sync.data.project))
  const rootFor = (directory: string) => rootOf(owners(), directory)

  createEffect(
    on(
      () => [server.projects.list().map((entry) => `${entry.worktree}\u0000${entry.expanded}`).join("\n"), owners()],
      () => {
        const plan = untrack(() => foldSandboxes(server.projects.list(), rootFor))
        if (plan.close.length === 0) return
        batch(() => {
          for (const directory of plan.close) server.projects.close(directory)
          for (const directory of plan.open) server.projects.open(directory)
          for (const directory of plan.expand) server.projects.expand(directory)
        })
      },
    ),
  )

  const combined = createMemo<LayoutProject[]>(() =>
    server.projects.list().map((entry) => {
      const [directory] = sync.child(entry.worktree, { bootstrap: false })
      return decorateProject(entry, sync.data.project, {
        projectID: directory.project,
        meta: directory.projectMeta,
        icon: directory.icon,
      })
    }),
  )

  const [assigned, setAssigned] = createStore<Record<string, string>>({})
  const assignedMap = new Map<string, string>()
  const sent = new Map<string, string>()
  createEffect(
    on(combined, (entries) => {
      const before = assignedMap.size
      const sends = assignColours(entries, assignedMap, sent, random)
      if (assignedMap.size !== before) setAssigned(Object.fromEntries(assignedMap))
      for (const send of sends) {
        const icon = { color: send.color }
        if (send.projectID === "global") {
          sync.project.meta(send.directory, { icon })
          continue
        }
        deps.client.project.update({ projectID: send.projectID, directory: send.directory, icon }).catch(() => {
          // Forgotten, so that the next change of the list sends it again.
          if (sent.get(send.directory) === send.color) sent.delete(send.directory)
        })
      }
    }),
  )

  createEffect(
    on(combined, (entries) => {
      if (!sync.ready) return
      for (const entry of entries) {
        if (entry.id && entry.id !== "global") sync.project.icon(entry.worktree, entry.icon.override)
      }
    }),
  )

  const list = createMemo(() =>
    combined().map((entry) =>
      entry.icon.color || !assigned[entry.worktree] ? entry : { ...entry, icon: { ...entry.icon, color: assigned[entry.worktree] } },
    ),
  )

  // Every listed project's sessions start loading with the context.
  for (const entry of untrack(server.projects.list)) {
    sync.project.loadSessions(entry.worktree).catch((error: unknown) => console.error("Failed to load sessions", error))
  }

  const projects = {
    list,
    open(directory: string) {
      const root = untrack(() => rootFor(directory))
      if (untrack(server.projects.list).some((entry) => entry.worktree === root)) return
      sync.project.loadSessions(root).catch((error: unknown) => console.error("Failed to load sessions", error))
      server.projects.open(root)
    },
    close: (directory: string) => server.projects.close(directory),
    expand: (directory: string) => server.projects.expand(directory),
    collapse: (directory: string) => server.projects.collapse(directory),
    move: (directory: string, index: number) => server.projects.move(directory, index),
  }

  return projects
}
