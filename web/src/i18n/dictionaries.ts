// The dictionaries of each interface language.

import { dict as uiDict } from "@larkspan/ui/i18n/en"
import { dict as bn } from "./bn"
import { type AppDictionary, dict as en } from "./en"
import { dict as hi } from "./hi"
import { dict as kn } from "./kn"
import type { Locale } from "./locales"
import { dict as ml } from "./ml"
import { dict as mr } from "./mr"
import { dict as ta } from "./ta"
import { dict as te } from "./te"
import { type FlatDictionary, flatten } from "./translate"

/** The application dictionary of each language: English, or English with the language's overrides. */
export const APP_DICTIONARIES: Record<Locale, AppDictionary> = { en, hi, bn, te, mr, ta, kn, ml }

const cache = new Map<Locale, FlatDictionary>()

/**
 * The dictionary of a language: the flattened union of the kit's "ui." dictionary (English in
 * every language) and the language's application dictionary.
 */
export function dictionaryFor(locale: Locale): FlatDictionary {
  let dictionary = cache.get(locale)
  if (!dictionary) {
    dictionary = flatten({ ...uiDict, ...APP_DICTIONARIES[locale] })
    cache.set(locale, dictionary)
  }
  return dictionary
}
