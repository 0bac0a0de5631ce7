// Whether a Markdown text ends inside a fenced code block that is not closed yet: the code a
// streamed answer is still writing. Only fences at the top level are seen (up to three spaces of
// indentation, not in a block quote); a fence in a list item or quote counts as closed, which
// only means its block is highlighted at once, as any other.

const OPENING = /^ {0,3}(`{3,}|~{3,})([^\n]*)$/
const CLOSING = /^ {0,3}(`{3,}|~{3,})[ \t]*$/

export function endsInOpenFence(markdown: string): boolean {
  let open: string | undefined
  for (const line of markdown.split("\n")) {
    if (open === undefined) {
      const opening = OPENING.exec(line)
      // A backtick fence's info string holds no backtick.
      if (opening && !(opening[1]![0] === "`" && opening[2]!.includes("`"))) open = opening[1]
      continue
    }
    const closing = CLOSING.exec(line)
    if (closing && closing[1]![0] === open[0] && closing[1]!.length >= open.length) open = undefined
  }
  return open !== undefined
}
