import { bundledLanguagesInfo } from "shiki/langs"

/** The language of text that no grammar knows: shown without colours. */
export const PLAIN_LANGUAGE = "text"

const plainNames = new Set(["text", "txt", "plain", "plaintext"])

// Every id and alias (lower case) to the grammar id it names.
const byName = new Map<string, string>()
for (const info of bundledLanguagesInfo) {
  byName.set(info.id.toLowerCase(), info.id)
  for (const alias of info.aliases ?? []) byName.set(alias.toLowerCase(), info.id)
}

/** The grammar id for a language name or alias, or "text" when it is absent or unknown. */
export function resolveLanguage(name: string | undefined | null): string {
  const key = name?.trim().toLowerCase()
  if (!key || plainNames.has(key)) return PLAIN_LANGUAGE
  return byName.get(key) ?? PLAIN_LANGUAGE
}

export function languageImporter(id: string) {
  return bundledLanguagesInfo.find((info) => info.id === id)?.import
}
