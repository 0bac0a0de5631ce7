import { dict } from "./en"

export type TranslateParams = Record<string, string | number | boolean>

const PLACEHOLDER = /\{\{\s*([^{}\s]+)\s*\}\}/g

/**
 * The kit's own English translator, used when the application has not bridged its
 * translator. With parameters every placeholder is filled, an unknown name with the empty
 * text; without parameters the text is returned as written. A key the dictionary lacks
 * yields the key itself.
 */
export function translateUi(key: string, params?: TranslateParams): string {
  const text: string | undefined = Object.hasOwn(dict, key) ? dict[key as keyof typeof dict] : undefined
  if (text === undefined) return key
  if (!params) return text
  return text.replace(PLACEHOLDER, (_match, name: string) =>
    Object.hasOwn(params, name) ? String(params[name]) : "",
  )
}
