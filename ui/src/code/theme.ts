// Registers the "Ferncast" code theme with the renderer. Every colour is a CSS variable, so the
// application theme recolours code without highlighting it again.
//
// SEAM: the Markdown rendering brings the page's shared highlighter and the full "Ferncast" theme;
// until it lands this module registers a small theme of the same name and shape. Swap the loader
// for the shared one and nothing else changes.

import { registerCustomTheme } from "@pierre/diffs"

export const THEME_NAME = "Ferncast"

const rule = (scope: string | string[], variable: string) => ({ scope, settings: { foreground: `var(${variable})` } })

export const ferncastTheme = {
  name: THEME_NAME,
  type: "light" as const,
  colors: {
    "editor.background": "transparent",
    "editor.foreground": "var(--text-base)",
    "gitDecoration.addedResourceForeground": "var(--syntax-diff-add)",
    "gitDecoration.deletedResourceForeground": "var(--syntax-diff-delete)",
  },
  tokenColors: [
    rule(["comment", "punctuation.definition.comment"], "--syntax-comment"),
    rule(["string", "punctuation.definition.string"], "--syntax-string"),
    rule(["constant.numeric", "constant.language", "constant.character"], "--syntax-constant"),
    rule("string.regexp", "--syntax-regexp"),
    rule(["keyword", "storage", "storage.type", "keyword.operator.new"], "--syntax-keyword"),
    rule(["variable", "variable.parameter"], "--syntax-variable"),
    rule(["variable.other.property", "meta.object-literal.key", "support.type.property-name"], "--syntax-property"),
    rule(["entity.name.function", "support.function", "meta.function-call"], "--syntax-primitive"),
    rule(["entity.name.type", "entity.name.class", "support.type", "support.class"], "--syntax-type"),
    rule(["keyword.operator", "punctuation"], "--syntax-punctuation"),
    rule("entity.name.tag", "--syntax-keyword"),
    rule("entity.other.attribute-name", "--syntax-property"),
    rule("markup.inserted", "--syntax-diff-add"),
    rule("markup.deleted", "--syntax-diff-delete"),
  ],
}

let registered = false

/** Registers the theme once per page. */
export function registerFerncastTheme() {
  if (registered) return
  registered = true
  registerCustomTheme(THEME_NAME, () => Promise.resolve(ferncastTheme))
}
