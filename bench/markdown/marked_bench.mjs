// The `marked` side of bench/markdown: renders the corpus (a JSON list of messages) repeatedly
// for about two seconds with GitHub Flavored Markdown and prints MB/s.
import { readFileSync } from "node:fs"
import { marked } from "marked"

const messages = JSON.parse(readFileSync(process.argv[2], "utf8"))
const bytes = messages.reduce((sum, m) => sum + Buffer.byteLength(m), 0)
const options = { gfm: true, breaks: false }
for (const m of messages) marked.parse(m, options)
let rounds = 0
const start = process.hrtime.bigint()
let elapsed = 0
do {
  for (const m of messages) marked.parse(m, options)
  rounds++
  elapsed = Number(process.hrtime.bigint() - start) / 1e9
} while (elapsed < 2)
console.log(((bytes * rounds) / elapsed / 1e6).toFixed(2))
