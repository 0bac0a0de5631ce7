// The eight interface languages, their own names, and reading a stored choice.

/** The language codes, in the order the language selector and cycling use. */
export const LOCALES = ["en", "hi", "bn", "te", "mr", "ta", "kn", "ml"] as const

export type Locale = (typeof LOCALES)[number]

/** Local storage key of the chosen language code. */
export const LOCALE_STORAGE_KEY = "locale"

/** Each language's name in its own script (`label`). */
export const LOCALE_LABELS: Record<Locale, string> = {
  en: "English",
  hi: "हिन्दी",
  bn: "বাংলা",
  te: "తెలుగు",
  mr: "मराठी",
  ta: "தமிழ்",
  kn: "ಕನ್ನಡ",
  ml: "മലയാളം",
}

export function isLocale(value: unknown): value is Locale {
  return typeof value === "string" && (LOCALES as readonly string[]).includes(value)
}

/** A language's own name, or the code itself for any other text. */
export function localeLabel(code: string): string {
  return isLocale(code) ? LOCALE_LABELS[code] : code
}

/**
 * The language of a stored choice: a text that is exactly one of the eight codes, or a record
 * whose `locale` is one; anything else is "en".
 */
export function parseLocale(stored: unknown): Locale {
  if (isLocale(stored)) return stored
  if (typeof stored === "object" && stored !== null && "locale" in stored) {
    const locale = (stored as { locale: unknown }).locale
    if (isLocale(locale)) return locale
  }
  return "en"
}
