// The desktop texts' translator. It starts before the application's `Language`
// context exists, reads the language chosen there once, and answers in English until then.

import { APP_DICTIONARIES } from "../dictionaries"
import type { AppKey } from "../en"
import { isLocale, LOCALE_STORAGE_KEY, type Locale, parseLocale } from "../locales"
import { type FlatDictionary, flatten, resolveTemplate, type TranslateParams, translator } from "../translate"
import { dict as bn } from "./bn"
import { type DesktopDictionary, type DesktopKey, dict as en } from "./en"
import { dict as hi } from "./hi"
import { dict as kn } from "./kn"
import { dict as ml } from "./ml"
import { dict as mr } from "./mr"
import { dict as ta } from "./ta"
import { dict as te } from "./te"

export type { DesktopDictionary, DesktopKey } from "./en"

/** The desktop dictionary of each interface language. */
export const DESKTOP_DICTIONARIES: Record<Locale, DesktopDictionary> = { en, hi, bn, te, mr, ta, kn, ml }

/** A locale's application dictionary merged with its desktop dictionary (desktop keys win), flattened. */
export function desktopDictionaryFor(locale: Locale): FlatDictionary {
  return flatten({ ...APP_DICTIONARIES[locale], ...DESKTOP_DICTIONARIES[locale] })
}

/**
 * The stored interface language as the `Language` context keeps it (local storage "locale"):
 * the code itself, else the stored text parsed as JSON (a code, or a record with `locale`).
 */
export function readStoredLocale(): unknown {
  const raw = globalThis.localStorage?.getItem(LOCALE_STORAGE_KEY)
  if (raw == null || isLocale(raw)) return raw
  try {
    return JSON.parse(raw)
  } catch {
    return raw
  }
}

let dictionary: FlatDictionary = desktopDictionaryFor("en")
let started: Promise<Locale> | undefined

const lookup = translator(() => dictionary, resolveTemplate)

/**
 * Resolves the desktop translator's locale from the chosen interface language (one of the eight
 * codes, or a stored record whose `locale` is one; otherwise "en") and builds its dictionary.
 * It runs once: every call returns the same promise. Any failure keeps English, silently.
 */
export function initI18n(read: () => unknown = readStoredLocale): Promise<Locale> {
  started ??= (async () => {
    try {
      const locale = parseLocale(await read())
      dictionary = desktopDictionaryFor(locale)
      return locale
    } catch {
      return "en" as const
    }
  })()
  return started
}

/** The text of a desktop or application key in the desktop locale, filled; no text for a missing key. */
export function t(key: DesktopKey | AppKey | (string & {}), params?: TranslateParams): string | undefined {
  return lookup(key, params)
}
