// Whether a language has a text of its own for a key, rather than the English text standing in.
// A native dialog prefers the desktop default title in the person's language over an English one.

import type { AppKey } from "./en"
import { overrides as bn } from "./bn"
import { overrides as hi } from "./hi"
import { overrides as kn } from "./kn"
import type { Locale } from "./locales"
import { overrides as ml } from "./ml"
import { overrides as mr } from "./mr"
import { overrides as ta } from "./ta"
import { overrides as te } from "./te"

const OVERRIDES: Record<Exclude<Locale, "en">, object> = { hi, bn, te, mr, ta, kn, ml }

export function hasOwnText(locale: Locale, key: AppKey): boolean {
  return locale === "en" || Object.hasOwn(OVERRIDES[locale], key)
}
