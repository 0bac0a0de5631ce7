export { APP_DICTIONARIES, dictionaryFor } from "./dictionaries"
export type { AppDictionary, AppKey, AppOverrides } from "./en"
export { isLocale, LOCALE_LABELS, LOCALE_STORAGE_KEY, LOCALES, type Locale, localeLabel, parseLocale } from "./locales"
export {
  type DictionaryTree,
  type FlatDictionary,
  flatten,
  type Lookup,
  resolveTemplate,
  type TranslateParams,
  translator,
} from "./translate"
