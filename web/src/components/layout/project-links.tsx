// Open-project links ("ferncast://open-project?directory=…"): the ones waiting from start-up and
// those that arrive later. Only a local server's folders open, and a folder that is not open yet
// opens only after the person confirms it, since any page can send such a link.

import { useDialog } from "@larkspan/ui/dialog"
import { onCleanup, untrack } from "solid-js"
import { useLayout } from "../../context/layout"
import { useServer } from "../../context/server"
import { confirmProjectLink } from "./dialog-confirm-project-link"
import type { ShellValue } from "./shell"
import { projectLinkDirectory } from "./shell-logic"

const PROJECT_LINK_EVENT = "ferncast:deep-link"

/** Takes the "ferncast://" links out of the pending list; the others stay for their owners. */
export function takeFerncastLinks(global: { deepLinks?: string[] } | undefined): string[] {
  const pending = global?.deepLinks
  if (!Array.isArray(pending)) return []
  const taken = pending.filter((link) => typeof link === "string" && link.startsWith("ferncast://"))
  global!.deepLinks = pending.filter((link) => !(typeof link === "string" && link.startsWith("ferncast://")))
  return taken
}

export function createProjectLinks(shell: ShellValue) {
  const server = useServer()
  const layout = useLayout()
  const dialog = useDialog()
  let queue = Promise.resolve()

  const confirm = (directory: string) => confirmProjectLink(dialog, directory)

  function handle(links: readonly unknown[]) {
    if (!untrack(server.isLocal)) return
    const directories = links.flatMap((link) => {
      const directory = typeof link === "string" ? projectLinkDirectory(link) : undefined
      return directory ? [directory] : []
    })
    for (const directory of directories) {
      queue = queue.then(async () => {
        const listed = untrack(layout.projects.list).some((project) => project.worktree === directory)
        if (!listed && !(await confirm(directory))) return
        shell.openProject(directory)
      })
    }
  }

  handle(takeFerncastLinks(window.__FERNCAST__))
  const onLink = (event: Event) => {
    const urls = (event as CustomEvent<{ urls?: unknown }>).detail?.urls
    if (Array.isArray(urls)) handle(urls)
  }
  window.addEventListener(PROJECT_LINK_EVENT, onLink)
  onCleanup(() => window.removeEventListener(PROJECT_LINK_EVENT, onLink))
}
