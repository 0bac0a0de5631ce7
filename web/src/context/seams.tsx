// SEAMS: thin stand-ins for the contexts and components that later work provides. Each passes its
// children through, or offers only what today's callers read, and names what it stands for.
// Replacing one is a change of import where it is mounted (web/src/app.tsx, web/src/pages).

import { ToastRegion } from "@larkspan/ui/toast"
import type { JSX } from "solid-js"

type Children = { children?: JSX.Element }
const through = (props: Children) => <>{props.children}</>

// --- the router root ---

/** Stands for the Permission context (permission auto-accept). */
export const PermissionSeam = through
/** Stands for the User context (the signed-in account). */
export const UserSeam = through
/** Stands for the Notification context. */
export const NotificationSeam = through
/** Stands for the Models context. */
export const ModelsSeam = through
/** Stands for the Command context (commands, keybinds, palette). */
export const CommandSeam = through
/** Stands for the Highlights context (release notes). */
export const HighlightsSeam = through

/**
 * Stands for the app shell (title bar, sidebar, the routed page in the main area). It already
 * mounts the one toast region that the shell owns.
 */
export function AppShellSeam(props: Children) {
  return (
    <div data-component="app-shell" class="flex h-dvh w-full flex-col overflow-hidden">
      <div data-slot="app-shell-main" class="relative min-h-0 flex-1">
        {props.children}
      </div>
      <ToastRegion />
    </div>
  )
}

/** What the home page reads of the User context: the signed-in user's name, when there is one. */
export function useUserSeam(): { name: () => string | undefined } {
  return { name: () => undefined }
}

/** What the home page calls of the Command context: running a command by id (none are registered yet). */
export function useCommandSeam(): { trigger(id: string): void } {
  return { trigger: () => undefined }
}

// --- the directory route ---

/** The `Data` context's provider properties, as the directory route gives them. */
export interface DataSeamProps<Store> extends Children {
  data: Store
  directory: string
  onPermissionRespond: (input: { sessionID: string; permissionID: string; response: "once" | "always" | "reject" }) => unknown
  onQuestionReply: (input: { requestID: string; answers: string[][] }) => unknown
  onQuestionReject: (input: { requestID: string }) => unknown
  onNavigateToSession: (sessionID: string) => void
}
/** Stands for the interface kit's `Data` context (the timeline's data and actions). */
export function DataSeam<Store>(props: DataSeamProps<Store>) {
  return <>{props.children}</>
}
/** Stands for the Local context (the agent and model chosen for the directory). */
export const LocalSeam = through

// --- the session route ---

/** Stands for the Terminal context. */
export const TerminalSeam = through
/** Stands for the Prompt context. */
export const PromptSeam = through

/**
 * Stands for the in-app `DialogSelectDirectory` (folders of a remote server); answers the chosen
 * folders, none until it exists.
 */
export function useDirectoryDialogSeam(): { choose(options: { multiple: boolean }): Promise<string[]> } {
  return { choose: async () => [] }
}
