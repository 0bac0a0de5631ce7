// Number, money and time texts of the context tab, in the interface language; "—" for a value
// that is missing.

import { DateTime } from "luxon"

export const MISSING = "—"

export function formatNumber(value: number | null | undefined, locale: string): string {
  return typeof value === "number" && Number.isFinite(value) ? new Intl.NumberFormat(locale).format(value) : MISSING
}

export function formatCost(value: number, locale: string): string {
  return new Intl.NumberFormat(locale, { style: "currency", currency: "USD" }).format(value)
}

export function formatTime(millis: number | undefined, locale: string): string {
  if (typeof millis !== "number" || !(millis > 0)) return MISSING
  return DateTime.fromMillis(millis).setLocale(locale).toLocaleString(DateTime.DATETIME_MED)
}

export function formatShare(share: number, locale: string): string {
  return `${new Intl.NumberFormat(locale, { maximumFractionDigits: 1 }).format(Math.round(share * 10) / 10)}%`
}
