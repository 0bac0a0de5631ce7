// The `marked` side of bench/markdown, as a child of the native driver: reads the corpus (a JSON
// list of messages) once, then for each line "sample SECONDS" on stdin renders the corpus
// repeatedly (GitHub Flavored Markdown) for that long and prints MB/s; "bomb FILE" renders one
// file once and prints milliseconds and output bytes.
import { readFileSync } from "node:fs"
import { createInterface } from "node:readline"
import { marked } from "marked"

const messages = JSON.parse(readFileSync(process.argv[2], "utf8"))
const bytes = messages.reduce((sum, m) => sum + Buffer.byteLength(m), 0)
const options = { gfm: true, breaks: false }
for (const m of messages) marked.parse(m, options)

for await (const line of createInterface({ input: process.stdin })) {
  const [command, argument] = line.split(" ")
  if (command === "sample") {
    let rounds = 0
    let elapsed = 0
    const start = process.hrtime.bigint()
    do {
      for (const m of messages) marked.parse(m, options)
      rounds++
      elapsed = Number(process.hrtime.bigint() - start) / 1e9
    } while (elapsed < Number(argument))
    console.log(((bytes * rounds) / elapsed / 1e6).toFixed(3))
  } else if (command === "bomb") {
    const text = readFileSync(argument, "utf8")
    const start = process.hrtime.bigint()
    const html = marked.parse(text, options)
    console.log(`${(Number(process.hrtime.bigint() - start) / 1e6).toFixed(1)} ${Buffer.byteLength(html)}`)
  }
}
