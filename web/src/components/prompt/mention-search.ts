// The server's file search behind the "@" popover, one request at a time and latest-only. A query
// is searched at once when no search is running; while one runs, only the newest query waits and
// is searched when the running one ends, whose answer is then dropped: a superseded query's
// answer never shows, not even before the newer one's arrives. Keys typed faster than the search
// answers thus cost one search in flight and one waiting, never a queue on the server.

export interface MentionSearchOptions {
  search: (query: string, signal: AbortSignal) => Promise<readonly string[]>
  /** The newest query's paths; a failed search delivers none. */
  deliver: (query: string, found: readonly string[]) => void
}

interface Running {
  query: string
  controller: AbortController
}

export function createMentionSearch(options: MentionSearchOptions) {
  let running: Running | undefined
  let waiting: string | undefined

  function start(query: string) {
    const own: Running = { query, controller: new AbortController() }
    running = own
    const settle = (found: readonly string[]) => {
      if (running !== own) return
      running = undefined
      const next = waiting
      waiting = undefined
      if (next === undefined) options.deliver(query, found)
      else start(next)
    }
    let answer: Promise<readonly string[]>
    try {
      answer = options.search(query, own.controller.signal)
    } catch {
      answer = Promise.resolve([])
    }
    answer.then(settle, () => settle([]))
  }

  return {
    /** The query changed: search it now, or as soon as the running search ends. */
    request(query: string) {
      if (!running) return start(query)
      // Back to the query in flight: its answer is the newest again.
      waiting = query === running.query ? undefined : query
    },
    /** The popover closed or went away: nothing running or waiting is wanted any more. */
    cancel() {
      waiting = undefined
      running?.controller.abort()
      running = undefined
    },
  }
}
