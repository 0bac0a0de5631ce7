// The server's file search behind the "@" popover, one query at a time. The first key of a burst
// searches at once; keys that follow each other closer than `coalesceMs` are searched once, for
// the last of them, when the typing pauses that long. Starting a search aborts the one still
// running, and only the newest query's answer is delivered: a late answer to an older query (one
// that came back before its abort took hold) never replaces a newer query's entries.

/**
 * Keys closer together than this are coalesced into one search: typing at ten keys a second makes
 * one search for the word, not one per key. An aborted request stops the page's wait, not the
 * server's walk, so a search per key piled up on the server (about 0.9 s to the last key's answer
 * over 20,000 files, against 0.1 s for one search).
 */
export const MENTION_SEARCH_COALESCE_MS = 150

export interface MentionSearchOptions {
  search: (query: string, signal: AbortSignal) => Promise<readonly string[]>
  /** The newest query's paths; a failed search delivers none. */
  deliver: (query: string, found: readonly string[]) => void
  coalesceMs?: number
  now?: () => number
  /** Runs `run` after `ms`; answers a function that cancels it. */
  schedule?: (run: () => void, ms: number) => () => void
}

const defaultSchedule = (run: () => void, ms: number) => {
  const timer = setTimeout(run, ms)
  return () => clearTimeout(timer)
}

export function createMentionSearch(options: MentionSearchOptions) {
  const coalesceMs = options.coalesceMs ?? MENTION_SEARCH_COALESCE_MS
  const now = options.now ?? (() => performance.now())
  const schedule = options.schedule ?? defaultSchedule
  let generation = 0
  let running: AbortController | undefined
  let cancelWait: (() => void) | undefined
  let lastRequest = Number.NEGATIVE_INFINITY

  /** Drops whatever is waiting or running: its answer will not be delivered. */
  function supersede() {
    generation++
    cancelWait?.()
    cancelWait = undefined
    running?.abort()
    running = undefined
  }

  function start(query: string) {
    const own = generation
    const controller = (running = new AbortController())
    const settle = (found: readonly string[]) => {
      if (own !== generation || controller.signal.aborted) return
      running = undefined
      options.deliver(query, found)
    }
    let answer: Promise<readonly string[]>
    try {
      answer = options.search(query, controller.signal)
    } catch {
      answer = Promise.resolve([])
    }
    answer.then(settle, () => settle([]))
  }

  return {
    /** The query changed: search it now, or once the keys stop coming. */
    request(query: string) {
      supersede()
      const at = now()
      const burst = at - lastRequest < coalesceMs
      lastRequest = at
      if (!burst) return start(query)
      const own = generation
      cancelWait = schedule(() => {
        cancelWait = undefined
        if (own === generation) start(query)
      }, coalesceMs)
    },
    /** The popover closed or went away: nothing waiting or running is wanted any more. */
    cancel() {
      supersede()
      lastRequest = Number.NEGATIVE_INFINITY
    },
  }
}
