// A fast line diff for large changes. The renderer's own diff (Myers, in the page's thread) takes
// seconds on thousands of changed lines; this one anchors on lines that occur once on each side
// (patience diff), which is near linear for source files, and writes the unified patch the renderer
// parses. A short stretch without such anchors is diffed exactly; a long one is shown as replaced,
// which is correct if not minimal.

export type LineOp = { kind: "equal" | "delete" | "insert"; line: string }

/** The text's lines, each with its line break (the last one may have none). */
export function splitLines(text: string): string[] {
  const lines: string[] = []
  let start = 0
  while (start < text.length) {
    const end = text.indexOf("\n", start)
    if (end === -1) {
      lines.push(text.slice(start))
      break
    }
    lines.push(text.slice(start, end + 1))
    start = end + 1
  }
  return lines
}

/** Longest increasing run of `values` (by patience sorting); answers the chosen positions. */
function longestIncreasing(values: number[]): number[] {
  const tails: number[] = []
  const previous = new Array<number>(values.length).fill(-1)
  for (let at = 0; at < values.length; at++) {
    const value = values[at] as number
    let low = 0
    let high = tails.length
    while (low < high) {
      const middle = (low + high) >> 1
      if ((values[tails[middle] as number] as number) < value) low = middle + 1
      else high = middle
    }
    if (low > 0) previous[at] = tails[low - 1] as number
    tails[low] = at
  }
  const chosen: number[] = []
  for (let at = tails.length > 0 ? (tails[tails.length - 1] as number) : -1; at !== -1; at = previous[at] as number)
    chosen.push(at)
  return chosen.reverse()
}

/**
 * A stretch without unique lines to anchor on (repeated braces, blank lines) is diffed exactly by
 * the longest common subsequence while its table stays this small; larger ones count as replaced.
 */
const SMALL_STRETCH_CELLS = 250_000

/** The exact diff of `a[aLow, aHigh)` against `b[bLow, bHigh)`, deletions before insertions. */
function commonLines(
  a: readonly string[],
  aLow: number,
  aHigh: number,
  b: readonly string[],
  bLow: number,
  bHigh: number,
  ops: LineOp[],
) {
  const rows = aHigh - aLow
  const columns = bHigh - bLow
  const width = columns + 1
  // lengths[i * width + j]: the longest common run of a[aLow + i ..] and b[bLow + j ..].
  const lengths = new Uint32Array((rows + 1) * width)
  for (let i = rows - 1; i >= 0; i--) {
    for (let j = columns - 1; j >= 0; j--) {
      lengths[i * width + j] =
        a[aLow + i] === b[bLow + j]
          ? (lengths[(i + 1) * width + j + 1] as number) + 1
          : Math.max(lengths[(i + 1) * width + j] as number, lengths[i * width + j + 1] as number)
    }
  }
  let inserted: LineOp[] = []
  const flush = () => {
    for (const op of inserted) ops.push(op)
    inserted = []
  }
  let i = 0
  let j = 0
  while (i < rows || j < columns) {
    if (i < rows && j < columns && a[aLow + i] === b[bLow + j]) {
      flush()
      ops.push({ kind: "equal", line: a[aLow + i] as string })
      i++
      j++
    } else if (j === columns || (i < rows && (lengths[(i + 1) * width + j] as number) >= (lengths[i * width + j + 1] as number))) {
      ops.push({ kind: "delete", line: a[aLow + i] as string })
      i++
    } else {
      inserted.push({ kind: "insert", line: b[bLow + j] as string })
      j++
    }
  }
  flush()
}

export function diffLineArrays(a: readonly string[], b: readonly string[]): LineOp[] {
  const ops: LineOp[] = []
  const equal = (line: string) => ops.push({ kind: "equal", line })

  const walk = (aLow: number, aHigh: number, bLow: number, bHigh: number) => {
    while (aLow < aHigh && bLow < bHigh && a[aLow] === b[bLow]) {
      equal(a[aLow] as string)
      aLow++
      bLow++
    }
    let tail = 0
    while (aHigh - tail > aLow && bHigh - tail > bLow && a[aHigh - tail - 1] === b[bHigh - tail - 1]) tail++
    const aEnd = aHigh - tail
    const bEnd = bHigh - tail

    const counts = new Map<string, { a: number; b: number; at: number; bt: number }>()
    for (let i = aLow; i < aEnd; i++) {
      const entry = counts.get(a[i] as string)
      if (entry) entry.a++
      else counts.set(a[i] as string, { a: 1, b: 0, at: i, bt: -1 })
    }
    for (let j = bLow; j < bEnd; j++) {
      const entry = counts.get(b[j] as string)
      if (entry) {
        entry.b++
        entry.bt = j
      }
    }
    const anchors: [number, number][] = []
    for (const entry of counts.values()) if (entry.a === 1 && entry.b === 1) anchors.push([entry.at, entry.bt])
    anchors.sort((x, y) => x[0] - y[0])
    const chosen = longestIncreasing(anchors.map((anchor) => anchor[1])).map((index) => anchors[index] as [number, number])

    if (chosen.length === 0) {
      if ((aEnd - aLow) * (bEnd - bLow) <= SMALL_STRETCH_CELLS) commonLines(a, aLow, aEnd, b, bLow, bEnd, ops)
      else {
        for (let i = aLow; i < aEnd; i++) ops.push({ kind: "delete", line: a[i] as string })
        for (let j = bLow; j < bEnd; j++) ops.push({ kind: "insert", line: b[j] as string })
      }
    } else {
      let i = aLow
      let j = bLow
      for (const [ai, bj] of chosen) {
        walk(i, ai, j, bj)
        equal(a[ai] as string)
        i = ai + 1
        j = bj + 1
      }
      walk(i, aEnd, j, bEnd)
    }
    for (let k = aEnd; k < aHigh; k++) equal(a[k] as string)
  }

  walk(0, a.length, 0, b.length)
  return ops
}

const CONTEXT = 3

function patchLine(prefix: string, line: string): string {
  return line.endsWith("\n") ? `${prefix}${line}` : `${prefix}${line}\n\\ No newline at end of file\n`
}

/** The unified patch between two texts, in the form the renderer's own diff writes. */
export function unifiedPatch(name: string, before: string, after: string, oldName = name): string {
  const ops = diffLineArrays(splitLines(before), splitLines(after))
  let out = `Index: ${name}\n===================================================================\n--- ${oldName}\n+++ ${name}\n`
  const changed = ops.map((op, index) => (op.kind === "equal" ? -1 : index)).filter((index) => index !== -1)
  if (changed.length === 0) return out
  // Positions of each op in the old and new text.
  const oldAt: number[] = []
  const newAt: number[] = []
  let o = 0
  let n = 0
  for (const op of ops) {
    oldAt.push(o)
    newAt.push(n)
    if (op.kind !== "insert") o++
    if (op.kind !== "delete") n++
  }
  let index = 0
  while (index < changed.length) {
    const first = changed[index] as number
    let last = first
    while (index + 1 < changed.length && (changed[index + 1] as number) - last <= 2 * CONTEXT + 1) last = changed[++index] as number
    index++
    const from = Math.max(0, first - CONTEXT)
    const to = Math.min(ops.length - 1, last + CONTEXT)
    let oldCount = 0
    let newCount = 0
    let body = ""
    for (let at = from; at <= to; at++) {
      const op = ops[at] as LineOp
      if (op.kind !== "insert") oldCount++
      if (op.kind !== "delete") newCount++
      body += patchLine(op.kind === "equal" ? " " : op.kind === "delete" ? "-" : "+", op.line)
    }
    const oldStart = oldCount === 0 ? (oldAt[from] as number) : (oldAt[from] as number) + 1
    const newStart = newCount === 0 ? (newAt[from] as number) : (newAt[from] as number) + 1
    out += `@@ -${oldStart},${oldCount} +${newStart},${newCount} @@\n${body}`
  }
  return out
}
