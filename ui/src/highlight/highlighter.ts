import { createHighlighterCore, type HighlighterCore } from "shiki/core"
import { createOnigurumaEngine } from "shiki/engine/oniguruma"
import "./register"
import { languageImporter, PLAIN_LANGUAGE, resolveLanguage } from "./languages"
import { loadCustomTheme } from "./theme-registry"
import { FERNCAST_THEME } from "./theme"

let shared: Promise<HighlighterCore> | undefined
const loading = new Map<string, Promise<void>>()

/**
 * The page's one highlighter, created on first use with the "Ferncast" theme and no grammars;
 * grammars are loaded on demand by `loadLanguage`. A failed creation is forgotten so that a
 * later call tries again.
 */
export function getSharedHighlighter(): Promise<HighlighterCore> {
  shared ??= createHighlighterCore({
    themes: [loadCustomTheme(FERNCAST_THEME)],
    langs: [],
    engine: createOnigurumaEngine(import("shiki/wasm")),
  }).catch((error: unknown) => {
    shared = undefined
    throw error
  })
  return shared
}

/**
 * Makes sure the grammar for a language name or alias is loaded into the shared highlighter
 * and answers the id to highlight with ("text" for an unknown or missing name). Concurrent
 * calls for one language share one load.
 */
export async function loadLanguage(name: string | undefined | null): Promise<string> {
  const id = resolveLanguage(name)
  if (id === PLAIN_LANGUAGE) return id
  const highlighter = await getSharedHighlighter()
  if (highlighter.getLoadedLanguages().includes(id)) return id
  let pending = loading.get(id)
  if (!pending) {
    const importer = languageImporter(id)
    if (!importer) return PLAIN_LANGUAGE
    pending = highlighter.loadLanguage(importer).finally(() => loading.delete(id))
    loading.set(id, pending)
  }
  await pending
  return id
}

/** Highlights code to HTML with the "Ferncast" theme: a `pre` without a tab index. */
export async function highlightCode(code: string, language: string | undefined | null): Promise<string> {
  const lang = await loadLanguage(language)
  const highlighter = await getSharedHighlighter()
  return highlighter.codeToHtml(code, { lang, theme: FERNCAST_THEME, tabindex: false })
}
