// The open page's session actions, for what the page shows outside its own tree (dialogs).

import { createContext, useContext } from "solid-js"
import type { SessionActions } from "./actions"

export const SessionActionsContext = createContext<SessionActions>()

export function useSessionActions(): SessionActions {
  const actions = useContext(SessionActionsContext)
  if (!actions) throw new Error("The session actions are used outside the session page")
  return actions
}
