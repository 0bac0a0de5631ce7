// Small shadow roots drawn in the renderer's markup, for unit tests.

export interface FixtureRow {
  line: number
  alt?: number
  type?: "context" | "change-addition" | "change-deletion"
  index: string
  text?: string
  annotation?: boolean
}

function rowMarkup(row: FixtureRow): string {
  const alt = row.alt === undefined ? "" : ` data-alt-line="${row.alt}"`
  const type = row.type ?? "context"
  const content = `<div data-line="${row.line}"${alt} data-line-type="${type}" data-line-index="${row.index}"><span>${row.text ?? `line ${row.line}`}</span></div>`
  return row.annotation ? `${content}<div data-line-annotation="0,0"></div>` : content
}

function gutterMarkup(row: FixtureRow): string {
  const type = row.type ?? "context"
  const cell = `<div data-line-type="${type}" data-column-number="${row.line}" data-line-index="${row.index}"><span>${row.line}</span></div>`
  return row.annotation ? `${cell}<div data-gutter-buffer="annotation"></div>` : cell
}

function column(rows: FixtureRow[], deletions: boolean): string {
  return `<code data-code=""${deletions ? " data-deletions" : " data-additions"}><div data-gutter="">${rows
    .map(gutterMarkup)
    .join("")}</div><div data-content="">${rows.map(rowMarkup).join("")}</div></code>`
}

/** A host with a renderer container whose shadow root holds one or two code columns. */
export function makeView(columns: { deletions?: FixtureRow[]; additions: FixtureRow[] }, kind: "diff" | "file" = "diff") {
  const host = document.createElement("div")
  const container = document.createElement("diffs-container")
  host.appendChild(container)
  document.body.appendChild(host)
  const root = container.attachShadow({ mode: "open" })
  const split = columns.deletions !== undefined
  const attribute = kind === "diff" ? `data-diff data-diff-type="${split ? "split" : "single"}"` : "data-file"
  root.innerHTML = `<pre ${attribute}>${split ? column(columns.deletions ?? [], true) : ""}${column(columns.additions, false)}</pre>`
  return { host, root, remove: () => host.remove() }
}

/** A unified diff of 20 lines where lines 8-12 were replaced: rows 0-6 context, 7-11 deletions, 12-16 additions. */
export function unifiedRows(): FixtureRow[] {
  const rows: FixtureRow[] = []
  let index = 0
  for (let line = 1; line <= 7; line++) rows.push({ line, alt: line, index: `${index++},${line - 1}` })
  for (let line = 8; line <= 12; line++) rows.push({ line, type: "change-deletion", index: `${index++},${line - 1}` })
  for (let line = 8; line <= 12; line++) rows.push({ line, type: "change-addition", index: `${index++},${line - 1}` })
  for (let line = 13; line <= 20; line++) rows.push({ line, alt: line, index: `${index++},${line - 1}` })
  return rows
}
