// The `Language` context: the chosen interface language, kept across launches, and
// the translator over its dictionary. The interface kit's i18n context is bridged to it, so the
// kit's "ui." texts go through the same translator (they are English in every language).

import { createSimpleContext } from "@larkspan/ui/context/create-simple-context"
import { I18nProvider } from "@larkspan/ui/context/i18n"
import type { UiKey } from "@larkspan/ui/i18n/en"
import { type Accessor, createEffect, createMemo, createSignal, type JSX } from "solid-js"
import { dictionaryFor } from "../i18n/dictionaries"
import type { AppKey } from "../i18n/en"
import { isLocale, LOCALE_STORAGE_KEY, LOCALES, type Locale, localeLabel, parseLocale } from "../i18n/locales"
import { resolveTemplate, type TranslateParams, translator } from "../i18n/translate"

/** A key of any dictionary that the translator holds; other texts are accepted and looked up too. */
export type TranslationKey = AppKey | UiKey

/**
 * Where the language choice is kept. `read` is called reactively and may give the stored code,
 * or a record whose `locale` is the code (anything else counts as "en"); `write` stores a code.
 * A record with `ready` holds the provider's children back until it is true.
 */
export interface LocaleRecord {
  read: () => unknown
  write: (locale: Locale) => void
  ready?: () => boolean
}

/**
 * The default record: the code in the web view's local storage under "locale". Storage
 * that cannot be read counts as no choice, and a write that fails changes the language for the
 * page only.
 */
export function localStorageRecord(
  key: string = LOCALE_STORAGE_KEY,
  storage: () => Storage | undefined = () => globalThis.localStorage,
): LocaleRecord {
  let initial: string | undefined
  try {
    initial = storage()?.getItem(key) ?? undefined
  } catch {
    initial = undefined
  }
  const [value, setValue] = createSignal<unknown>(initial)
  return {
    read: value,
    write(locale) {
      setValue(locale)
      try {
        storage()?.setItem(key, locale)
      } catch {
        // The choice still holds for this page.
      }
    },
  }
}

/** A record kept in memory only (tests, or pages without storage). */
export function memoryRecord(initial?: unknown): LocaleRecord {
  const [value, setValue] = createSignal<unknown>(initial)
  return { read: value, write: (locale) => setValue(locale) }
}

export interface LanguageValue {
  /** The current language code. */
  locale: Accessor<Locale>
  /** The eight codes, in selector order. */
  locales: readonly Locale[]
  /** A language's own name, or the code itself for any other text. */
  label: (code: string) => string
  /** The key's text in the current language, filled with the parameters; the key itself when missing. */
  t: (key: TranslationKey | (string & {}), params?: TranslateParams) => string
  /** Switches the language and stores the choice; a text that is not one of the eight codes is ignored. */
  setLocale: (code: Locale) => void
  ready?: () => boolean
}

export interface LanguageProps {
  /** Where the choice is kept; default the local storage key "locale". */
  record?: LocaleRecord
}

function init(props: LanguageProps): LanguageValue {
  const record = props.record ?? localStorageRecord()
  const locale = createMemo(() => parseLocale(record.read()))
  const dictionary = createMemo(() => dictionaryFor(locale()))
  const lookup = translator(dictionary, resolveTemplate)

  createEffect(() => {
    const code = locale()
    if (typeof document === "undefined") return
    document.documentElement.lang = code
    document.documentElement.setAttribute("data-locale", code)
  })

  const value: LanguageValue = {
    locale,
    locales: LOCALES,
    label: localeLabel,
    t: (key, params) => lookup(key, params) ?? (key.startsWith(".") ? key.slice(1) : key),
    setLocale(code) {
      if (isLocale(code)) record.write(code)
    },
  }
  if (record.ready) value.ready = record.ready
  return value
}

const context = createSimpleContext<LanguageValue, LanguageProps>({ name: "Language", init })

/** The `Language` provider alone, without the kit bridge. */
export const LanguageContextProvider = context.provider

/** The nearest `Language` value; fails outside a provider. */
export const useLanguage = context.use

/** Gives the interface kit's `I18nProvider` the current language and the application's translator. */
export function UiI18nBridge(props: { children?: JSX.Element }) {
  const language = useLanguage()
  return <I18nProvider value={{ locale: language.locale, t: language.t }}>{props.children}</I18nProvider>
}

/** The `Language` provider with the kit's i18n context bridged inside it. */
export function LanguageProvider(props: LanguageProps & { children?: JSX.Element }) {
  return (
    <LanguageContextProvider record={props.record}>
      <UiI18nBridge>{props.children}</UiI18nBridge>
    </LanguageContextProvider>
  )
}
