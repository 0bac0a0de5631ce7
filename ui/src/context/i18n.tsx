import { createContext, type JSX, useContext } from "solid-js"
import type { UiKey } from "../i18n/en"
import { type TranslateParams, translateUi } from "../i18n/translate"

export type { TranslateParams } from "../i18n/translate"

/** What the kit's components need to show their texts; the application bridges its own translator. */
export interface UiI18n {
  locale: () => string
  t: (key: UiKey | (string & {}), params?: TranslateParams) => string
}

/** English, from the kit's own dictionary: what the kit shows when no bridge is mounted. */
export const defaultI18n: UiI18n = {
  locale: () => "en",
  t: translateUi,
}

const I18nContext = createContext<UiI18n>(defaultI18n)

export function I18nProvider(props: { value: UiI18n; children?: JSX.Element }) {
  return <I18nContext.Provider value={props.value}>{props.children}</I18nContext.Provider>
}

export function useI18n(): UiI18n {
  return useContext(I18nContext)
}
