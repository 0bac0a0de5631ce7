// The ticking parts of a working turn: the debounced status line, the retry countdown and the
// duration. Only the newest, working turn ticks; every timer ends with the turn.

import { type Accessor, createEffect, createSignal, on, onCleanup } from "solid-js"
import type { SessionStatus } from "../../sdk"
import { retrySeconds, unwrap } from "./conversation"
import { formatTurnDuration } from "./duration"
import { createStatusDebounce } from "./status-debounce"

export function createShownStatus(current: Accessor<string>): Accessor<string> {
  const [shown, setShown] = createSignal(current())
  const debounce = createStatusDebounce({ initial: current(), read: current, show: setShown })
  createEffect(on(current, (status) => debounce.update(status), { defer: true }))
  onCleanup(() => debounce.dispose())
  return shown
}

type Retry = Extract<SessionStatus, { type: "retry" }>

export function createRetrySeconds(
  retry: Accessor<Retry | undefined>,
  log: { sessionID: () => string; messageID: () => string },
): Accessor<number> {
  const [seconds, setSeconds] = createSignal(0)
  let seen = ""
  createEffect(() => {
    const current = retry()
    if (!current) return setSeconds(0)
    const key = `${current.attempt}\u0000${current.next}\u0000${current.message}`
    if (key !== seen) {
      seen = key
      console.warn("[session-turn] retry", {
        sessionID: log.sessionID(),
        messageID: log.messageID(),
        attempt: current.attempt,
        next: current.next,
        raw: current.message,
        parsed: unwrap(current.message),
      })
    }
    const tick = () => setSeconds(retrySeconds(current.next, Date.now()))
    tick()
    const interval = setInterval(tick, 1000)
    onCleanup(() => clearInterval(interval))
  })
  return seconds
}

export function createDuration(input: {
  start: Accessor<number | undefined>
  end: Accessor<number | undefined>
  working: Accessor<boolean>
  locale: Accessor<string>
}): Accessor<string> {
  const [now, setNow] = createSignal(Date.now())
  createEffect(() => {
    if (!input.working()) return
    setNow(Date.now())
    const interval = setInterval(() => setNow(Date.now()), 1000)
    onCleanup(() => clearInterval(interval))
  })
  return () => {
    const start = input.start()
    if (start === undefined) return ""
    return formatTurnDuration(start, input.end() ?? now(), input.locale())
  }
}
