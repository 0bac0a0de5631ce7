import { asFields, asList, asNumber, asText } from "./values"

export interface Diagnostic {
  line: number
  character: number
  message: string
}

const SHOWN = 3

/** The error entries (severity 1) of one file, at most the first three. */
export function getDiagnostics(diagnostics: unknown, filePath: string | undefined): Diagnostic[] {
  if (!diagnostics || !filePath) return []
  const entries = asList(asFields(diagnostics)[filePath])
  const errors: Diagnostic[] = []
  for (const entry of entries) {
    const item = asFields(entry)
    if (item.severity !== 1) continue
    const start = asFields(asFields(item.range).start)
    errors.push({ line: asNumber(start.line) ?? 0, character: asNumber(start.character) ?? 0, message: asText(item.message) ?? "" })
    if (errors.length === SHOWN) break
  }
  return errors
}
