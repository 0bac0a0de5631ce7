import type { ThemeRegistration } from "shiki/core"

/** The one code theme of the application. Every colour is a CSS variable, so switching the
 * application theme recolours highlighted code without highlighting it again. */
export const FERNCAST_THEME = "Ferncast"

const v = (token: string) => `var(--${token})`

type Rule = [scopes: string[], token: string | undefined, fontStyle?: string]

// Order matters: where a scope stands in two rules, the later one wins.
const rules: Rule[] = [
  [["comment", "punctuation.definition.comment", "string.comment"], "syntax-comment"],
  [["entity.other.attribute-name"], "syntax-property"],
  [["constant", "entity.name.constant", "variable.other.constant", "variable.language", "entity"], "syntax-constant"],
  [["entity.name", "meta.export.default", "meta.definition.variable"], "syntax-type"],
  [["meta.object.member"], "syntax-primitive"],
  [
    [
      "variable.parameter.function",
      "meta.jsx.children",
      "meta.block",
      "meta.tag.attributes",
      "entity.name.constant",
      "meta.embedded.expression",
      "meta.template.expression",
      "string.other.begin.yaml",
      "string.other.end.yaml",
    ],
    "syntax-punctuation",
  ],
  [["entity.name.function", "support.type.primitive"], "syntax-primitive"],
  [["support.class.component"], "syntax-type"],
  [["keyword"], "syntax-keyword"],
  [
    [
      "keyword.operator",
      "storage.type.function.arrow",
      "punctuation.separator.key-value.css",
      "entity.name.tag.yaml",
      "punctuation.separator.key-value.mapping.yaml",
    ],
    "syntax-operator",
  ],
  [["storage", "storage.type"], "syntax-keyword"],
  [["storage.modifier.package", "storage.modifier.import", "storage.type.java"], "syntax-primitive"],
  [
    ["string", "punctuation.definition.string", "string punctuation.section.embedded source", "entity.name.tag"],
    "syntax-string",
  ],
  [["support"], "syntax-primitive"],
  [["support.type.object.module", "variable.other.object", "support.type.property-name.css"], "syntax-object"],
  [["meta.property-name"], "syntax-property"],
  [["variable"], "syntax-variable"],
  [["variable.other"], "syntax-variable"],
  [
    [
      "invalid.broken",
      "invalid.illegal",
      "invalid.unimplemented",
      "invalid.deprecated",
      "message.error",
      "markup.deleted",
      "meta.diff.header.from-file",
      "punctuation.definition.deleted",
      "brackethighlighter.unmatched",
      "token.error-token",
    ],
    "syntax-critical",
  ],
  [["carriage-return"], "syntax-keyword"],
  [["string source"], "syntax-variable"],
  [["string variable"], "syntax-constant"],
  [
    [
      "source.regexp",
      "string.regexp",
      "string.regexp.character-class",
      "string.regexp constant.character.escape",
      "string.regexp source.ruby.embedded",
      "string.regexp string.regexp.arbitrary-repitition",
    ],
    "syntax-regexp",
  ],
  [["support.constant"], "syntax-primitive"],
  [["support.variable"], "syntax-variable"],
  [["meta.module-reference"], "syntax-info"],
  [["punctuation.definition.list.begin.markdown"], "syntax-punctuation"],
  [["markup.heading", "markup.heading entity.name"], "syntax-info", "bold"],
  [["markup.quote"], "syntax-info"],
  [["markup.italic"], undefined, "italic"],
  [["markup.bold"], "text-strong", "bold"],
  [
    [
      "markup.raw",
      "markup.inserted",
      "meta.diff.header.to-file",
      "punctuation.definition.inserted",
      "markup.changed",
      "punctuation.definition.changed",
      "markup.ignored",
      "markup.untracked",
    ],
    "text-base",
  ],
  [["meta.diff.range"], "syntax-unknown", "bold"],
  [["meta.diff.header"], "syntax-unknown"],
  [["meta.separator"], "syntax-unknown", "bold"],
  [["meta.output"], "syntax-unknown"],
  [["meta.export.default"], "syntax-unknown"],
  [
    [
      "brackethighlighter.tag",
      "brackethighlighter.curly",
      "brackethighlighter.round",
      "brackethighlighter.square",
      "brackethighlighter.angle",
      "brackethighlighter.quote",
    ],
    "syntax-unknown",
  ],
  [["constant.other.reference.link", "string.other.link"], "syntax-unknown", "underline"],
  [["token.info-token"], "syntax-info"],
  [["token.warn-token"], "syntax-warning"],
  [["token.debug-token"], "syntax-info"],
]

export const ferncastTheme: ThemeRegistration = {
  name: FERNCAST_THEME,
  colors: {
    "editor.background": "transparent",
    "editor.foreground": v("text-base"),
    "gitDecoration.addedResourceForeground": v("syntax-diff-add"),
    "gitDecoration.deletedResourceForeground": v("syntax-diff-delete"),
  },
  tokenColors: rules.map(([scope, token, fontStyle]) => ({
    scope,
    settings: {
      ...(token ? { foreground: v(token) } : {}),
      ...(fontStyle ? { fontStyle } : {}),
    },
  })),
  semanticHighlighting: true,
  semanticTokenColors: {
    comment: v("syntax-comment"),
    string: v("syntax-string"),
    number: v("syntax-constant"),
    regexp: v("syntax-regexp"),
    keyword: v("syntax-keyword"),
    variable: v("syntax-variable"),
    parameter: v("syntax-variable"),
    property: v("syntax-property"),
    function: v("syntax-primitive"),
    method: v("syntax-primitive"),
    type: v("syntax-type"),
    class: v("syntax-type"),
    namespace: v("syntax-type"),
    enumMember: v("syntax-primitive"),
    "variable.constant": v("syntax-constant"),
    "variable.defaultLibrary": v("syntax-unknown"),
  },
}
