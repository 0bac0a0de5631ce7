// The five character references that the Markdown converter and the highlighter write, decoded
// exactly once each (as an HTML parser would): "&amp;lt;" becomes "&lt;", not "<".
const REFERENCE = /&(lt|gt|quot|#39|amp);/g
const DECODED: Record<string, string> = { lt: "<", gt: ">", quot: '"', "#39": "'", amp: "&" }

export function decodeEntities(text: string): string {
  return text.replace(REFERENCE, (_match, name: string) => DECODED[name] ?? _match)
}
