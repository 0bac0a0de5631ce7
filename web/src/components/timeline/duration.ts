// A turn's duration as a short human text in the interface language.

import { Duration } from "luxon"

/**
 * From `start` to `end` (epoch milliseconds): minutes and seconds above a minute, else seconds,
 * compact and narrow, zero units left out.
 */
export function formatTurnDuration(start: number, end: number, locale: string): string {
  const total = Math.max(0, Math.round((end - start) / 1000))
  const minutes = Math.floor(total / 60)
  const seconds = total % 60
  const values = total > 60 ? { minutes, seconds } : { seconds: total }
  const shown = Object.fromEntries(Object.entries(values).filter(([, value]) => value !== 0))
  const duration = Duration.fromObject(Object.keys(shown).length ? shown : { seconds: 0 }, { locale })
  return duration.toHuman({ unitDisplay: "narrow", notation: "compact" } as Intl.NumberFormatOptions)
}
