// The handling of incoming sign-in links. Any program can open a "larkspan://" link, and a
// sign-in hands a key to the agent server: a link is taken silently only while a sign-in that
// the person started is pending; otherwise the person is asked first. The hub announces each
// batch on two events, so a link seen a moment ago is passed over.

import { cleanLink, isLoginLink, readLoginLink, type SignIn } from "./links"

/** How long a sign-in started in the application waits for its link. */
export const PENDING_SIGN_IN_MS = 5 * 60_000
/** A link seen within this time is the same announcement again. */
export const REPEAT_MS = 10_000

export interface SignInLinksOptions {
  now?: () => number
  /** Asks the person whether to sign in as this account; answers their decision. */
  confirm: (signIn: SignIn) => Promise<boolean>
  /** Stores the user and hands the key to the server. */
  apply: (signIn: SignIn) => Promise<void>
  log?: (message: string, error: unknown) => void
}

export function makeSignInLinks(options: SignInLinksOptions) {
  const now = options.now ?? Date.now
  const log = options.log ?? ((message, error) => console.error(message, error))
  const seen = new Map<string, number>()
  let pendingUntil = 0

  const isRepeat = (link: string) => {
    const time = now()
    for (const [text, at] of seen) if (time - at > REPEAT_MS) seen.delete(text)
    if (seen.has(link)) return true
    seen.set(link, time)
    return false
  }

  async function handleOne(text: string) {
    const result = readLoginLink(text)
    if (result.kind === "error") return log(result.message, result.error)
    if (result.kind !== "sign-in") return
    const expected = now() < pendingUntil
    if (expected) pendingUntil = 0
    else if (!(await options.confirm(result.signIn))) return
    await options.apply(result.signIn)
  }

  return {
    /** A sign-in was started here: its link may arrive without asking for a while. */
    expect() {
      pendingUntil = now() + PENDING_SIGN_IN_MS
    },
    pending: () => now() < pendingUntil,
    /** Handles the sign-in links among `urls`; the others are passed over. */
    handle(urls: readonly unknown[]): Promise<void> {
      const work: Promise<void>[] = []
      for (const url of urls) {
        if (!isLoginLink(url) || isRepeat(cleanLink(url))) continue
        work.push(handleOne(url))
      }
      return Promise.all(work).then(() => undefined)
    },
  }
}
