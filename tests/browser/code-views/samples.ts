// Texts the fixture shows: a small source file, its changed version, and large generated ones.

export const SAMPLE_NAME = "sample.ts"

export const SAMPLE = [
  "// A small module to look at.",
  'import { readFile } from "node:fs/promises"',
  "",
  "export interface Greeting {",
  "  name: string",
  "  count: number",
  "}",
  "",
  "/** Says hello to everyone in the list. */",
  "export function greetAll(names: string[]): Greeting[] {",
  "  return names.map((name, index) => ({ name, count: index + 1 }))",
  "}",
  "",
  'const markup = "<img src=x onerror=window.__codeViewsInjected=1>"',
  "const city = \"İstanbul\"",
  "const pattern = /needle+/g",
  "",
  "export async function load(path: string): Promise<string> {",
  '  const text = await readFile(path, "utf8")',
  "  // needle: the word the find tests look for",
  "  return text.trim() + markup + city",
  "}",
  "",
  "export const NEEDLE = 'Needle'",
  "export const numbers = [1, 2, 3, 42]",
  "",
].join("\n")

const base = Array.from({ length: 30 }, (_, index) => `line ${index + 1}: value = ${index * 3}`)

export const BEFORE = `${base.join("\n")}\n`

export const AFTER = `${base
  .map((line, index) => (index >= 7 && index <= 11 ? line.replace("value", "total") : line))
  .join("\n")}\n`

/** A generated source file of `lines` lines. */
export function bigFile(lines: number): string {
  const out: string[] = []
  for (let line = 1; line <= lines; line++) {
    out.push(line % 10 === 0 ? `// section ${line / 10}` : `export const value${line} = compute(${line}, "text ${line}")`)
  }
  return `${out.join("\n")}\n`
}

/** The same file with every `every`-th of its first lines changed, `changes` in all. */
export function bigChange(text: string, changes: number, every = 3): string {
  const lines = text.split("\n")
  let changed = 0
  for (let index = 0; index < lines.length && changed < changes; index += every) {
    lines[index] = `${lines[index]} // changed`
    changed++
  }
  return lines.join("\n")
}
