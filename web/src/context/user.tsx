// The `User` context: who is signed in to the account service ("user.v1" in the global store),
// the way to that service's sign-in page, and the completion of a sign-in that comes back as a
// "larkspan://" link, by handing the received key to the agent server.

import { createSimpleContext } from "@larkspan/ui/context/create-simple-context"
import { useDialog } from "@larkspan/ui/dialog"
import { showToast } from "@larkspan/ui/toast"
import { onCleanup, onMount } from "solid-js"
import { createStore } from "solid-js/store"
import { DEEP_LINK_EVENTS } from "../desktop/deep-links"
import { siteUrl } from "../site"
import { useLanguage } from "./language"
import { persisted, persistTarget } from "./persist"
import { usePlatform } from "./platform"
import { useServer } from "./server"
import { DialogConfirmSignIn } from "./user/dialog-confirm-sign-in"
import { type AccountUser, carriesSignIn, type SignIn, takeLoginLinks } from "./user/links"
import { makeSignInLinks } from "./user/sign-in"

export type { AccountUser } from "./user/links"

export interface UserRecord {
  user: AccountUser | null
  isLoggedIn: boolean
}

export const USER_RECORD = persistTarget.global("user.v1")
/** The account service's sign-in page, opened in the system browser. */
export const LOGIN_PATH = "/login?source=desktop"
/** The provider whose key a sign-in sets on the agent server. */
export const ACCOUNT_PROVIDER = "quillmark"

export function createUser() {
  const platform = usePlatform()
  const server = useServer()
  const dialog = useDialog()
  const language = useLanguage()
  const [state, setState] = persisted(USER_RECORD, createStore<UserRecord>({ user: null, isLoggedIn: false }))

  async function sendKey(key: string) {
    const response = await platform.fetch(`${server.url()}/auth/${ACCOUNT_PROVIDER}`, {
      method: "PUT",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ type: "api", key }),
    })
    if (!response.ok) throw new Error((await response.text().catch(() => "")) || `HTTP ${response.status}`)
  }

  // The user is remembered only once the server holds the key, so that a failed hand-over does
  // not show the person as signed in.
  async function apply(signIn: SignIn) {
    try {
      if (signIn.key !== undefined) await sendKey(signIn.key)
      setState({ user: { ...signIn.user }, isLoggedIn: true })
    } catch (error) {
      console.error("[deep-link:user] Failed to sync auth token", error)
      showToast({
        variant: "error",
        title: language.t("common.requestFailed"),
        description: error instanceof Error && error.message ? error.message : language.t("common.requestFailed"),
      })
    }
  }

  function confirm(signIn: SignIn): Promise<boolean> {
    return new Promise((resolve) => {
      let settled = false
      const settle = (answer: boolean) => {
        if (settled) return
        settled = true
        resolve(answer)
      }
      dialog.show(
        () => {
          onCleanup(() => settle(false))
          return (
            <DialogConfirmSignIn
              user={signIn.user}
              sendsKey={signIn.key !== undefined}
              onConfirm={() => {
                settle(true)
                dialog.close()
              }}
              onCancel={() => dialog.close()}
            />
          )
        },
        () => settle(false),
      )
    })
  }

  const links = makeSignInLinks({ confirm, apply })

  onMount(() => {
    const queued = window.__FERNCAST__?.deepLinks
    if (queued) void links.handle(takeLoginLinks(queued))
    const onLinks = (event: Event) => {
      const urls = (event as CustomEvent<{ urls?: unknown }>).detail?.urls
      if (!Array.isArray(urls)) return
      // Handled here: they leave the queue so that a later User context does not take them again.
      const queue = window.__FERNCAST__?.deepLinks
      if (queue) for (const url of urls) if (carriesSignIn(url) && queue.includes(url)) queue.splice(queue.indexOf(url), 1)
      void links.handle(urls)
    }
    for (const name of DEEP_LINK_EVENTS) window.addEventListener(name, onLinks)
    onCleanup(() => {
      for (const name of DEEP_LINK_EVENTS) window.removeEventListener(name, onLinks)
    })
  })

  return {
    state,
    login() {
      links.expect()
      platform.openLink(siteUrl(LOGIN_PATH))
    },
    logout() {
      setState({ user: null, isLoggedIn: false })
    },
  }
}

export type UserValue = ReturnType<typeof createUser>

const context = createSimpleContext<UserValue>({ name: "User", init: () => createUser(), gate: false })

export const UserProvider = context.provider
export const useUser = context.use
