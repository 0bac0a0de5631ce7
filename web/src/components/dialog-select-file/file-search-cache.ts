// The palette's file answers for one opening of the dialog. The server's file search keeps the
// paths that hold the query's characters in order, so a query that only adds characters to an
// earlier one can match nothing the earlier answer left out: when that answer was whole (shorter
// than the limit asked for), the longer query is answered from it at once, in the key's own
// frame, without asking the server again. Queries with spaces are always asked: a search may
// take their words apart.

/** Whether the characters of `needle` appear in `text` in the same order. */
export function inOrder(needle: string, text: string): boolean {
  let at = 0
  for (let index = 0; index < text.length && at < needle.length; index++) {
    if (text[index] === needle[at]) at++
  }
  return at === needle.length
}

interface Answer {
  paths: readonly string[]
  /** Shorter than the limit: every matching path is in it. */
  whole: boolean
}

export interface FileSearchCache {
  /** Keeps the server's answer to a query. */
  record(query: string, paths: readonly string[]): void
  /** The answer to a query when it is known without asking: its own, or one narrowed from a whole answer. */
  lookup(query: string): readonly string[] | undefined
}

export function createFileSearchCache(limit: number): FileSearchCache {
  const answers = new Map<string, Answer>()
  return {
    record(query, paths) {
      answers.set(query, { paths, whole: paths.length < limit })
    },
    lookup(query) {
      const own = answers.get(query)
      if (own) return own.paths
      if (/\s/.test(query)) return undefined
      // The smallest whole answer to a query whose characters the new one holds in order (case
      // kept, so that a search that minds case for capitals is narrowed soundly too).
      let source: Answer | undefined
      for (const [earlier, answer] of answers) {
        if (!answer.whole || !inOrder(earlier, query)) continue
        if (!source || answer.paths.length < source.paths.length) source = answer
      }
      if (!source) return undefined
      const needle = query.toLowerCase()
      return source.paths.filter((path) => inOrder(needle, path.toLowerCase()))
    },
  }
}
