// Colours and layout forced on the renderer. Light and dark values meet in `light-dark()`; mixes are
// CSS colour mixes in the lab space; colours at an alpha use relative colour syntax. Every entry but
// the base colours can be replaced by a variable of the same name ending in "-override".

const mix = (percent: number, a: string, b: string) => `color-mix(in lab, var(${a}) ${percent}%, var(${b}))`
const alpha = (color: string, value: number) => `rgb(from var(${color}) r g b / ${value})`
const both = (name: string, light: string, dark: string) =>
  `${name}: var(${name}-override, light-dark(${light}, ${dark}));`

const colours = [
  "--diffs-bg: light-dark(var(--diffs-light-bg), var(--diffs-dark-bg));",
  both("--diffs-bg-buffer", mix(92, "--diffs-bg", "--diffs-mixer"), mix(92, "--diffs-bg", "--diffs-mixer")),
  both("--diffs-bg-hover", mix(97, "--diffs-bg", "--diffs-mixer"), mix(91, "--diffs-bg", "--diffs-mixer")),
  both("--diffs-bg-context", mix(98.5, "--diffs-bg", "--diffs-mixer"), mix(92.5, "--diffs-bg", "--diffs-mixer")),
  both("--diffs-bg-separator", mix(96, "--diffs-bg", "--diffs-mixer"), mix(85, "--diffs-bg", "--diffs-mixer")),
  "--diffs-fg: light-dark(var(--diffs-light), var(--diffs-dark));",
  both("--diffs-fg-number", mix(65, "--diffs-fg", "--diffs-bg"), mix(65, "--diffs-fg", "--diffs-bg")),
  "--diffs-deletion-base: var(--diffs-deletion-base-override, var(--syntax-diff-delete));",
  "--diffs-addition-base: var(--diffs-addition-base-override, var(--syntax-diff-add));",
  "--diffs-modified-base: var(--diffs-modified-base-override, var(--syntax-diff-unknown));",
  both("--diffs-bg-deletion", mix(98, "--diffs-bg", "--diffs-deletion-base"), mix(92, "--diffs-bg", "--diffs-deletion-base")),
  both("--diffs-bg-deletion-number", mix(91, "--diffs-bg", "--diffs-deletion-base"), mix(85, "--diffs-bg", "--diffs-deletion-base")),
  both("--diffs-bg-deletion-hover", mix(80, "--diffs-bg", "--diffs-deletion-base"), mix(75, "--diffs-bg", "--diffs-deletion-base")),
  // 0.7 in the light scheme, as the product's design asks, not 0.07.
  both("--diffs-bg-deletion-emphasis", alpha("--diffs-deletion-base", 0.7), alpha("--diffs-deletion-base", 0.1)),
  both("--diffs-bg-addition", mix(98, "--diffs-bg", "--diffs-addition-base"), mix(92, "--diffs-bg", "--diffs-addition-base")),
  both("--diffs-bg-addition-number", mix(91, "--diffs-bg", "--diffs-addition-base"), mix(85, "--diffs-bg", "--diffs-addition-base")),
  both("--diffs-bg-addition-hover", mix(80, "--diffs-bg", "--diffs-addition-base"), mix(70, "--diffs-bg", "--diffs-addition-base")),
  both("--diffs-bg-addition-emphasis", alpha("--diffs-addition-base", 0.07), alpha("--diffs-addition-base", 0.1)),
  "--diffs-selection-base: var(--surface-warning-strong);",
  "--diffs-selection-border: var(--border-warning-base);",
  "--diffs-selection-number-fg: #1c1917;",
  `--diffs-bg-selection: var(--diffs-bg-selection-override, ${alpha("--surface-warning-base", 0.65)});`,
  `--diffs-bg-selection-number: var(--diffs-bg-selection-number-override, ${alpha("--surface-warning-base", 0.85)});`,
  `--diffs-bg-selection-text: ${alpha("--surface-warning-strong", 0.2)};`,
]

const darkSelection = [
  "--diffs-selection-number-fg: #fdfbfb;",
  `--diffs-bg-selection: var(--diffs-bg-selection-override, ${alpha("--solaris-dark-6", 0.65)});`,
  `--diffs-bg-selection-number: var(--diffs-bg-selection-number-override, ${alpha("--solaris-dark-6", 0.85)});`,
]

const selected = "[data-selected-line]"
const commented = `[data-comment-selected]:not(${selected})`

// The renderer's \`pre\` is marked \`data-diff\` or \`data-file\`.
const view = ":is([data-diff], [data-file])"

export const DIFF_STYLE_OVERRIDES = `
:host([data-color-scheme='dark']) { color-scheme: dark; }
:host([data-color-scheme='light']) { color-scheme: light; }
${view} { ${colours.join("\n  ")} }
:host([data-color-scheme='dark']) ${view} { ${darkSelection.join("\n  ")} }
${view} ::selection { background-color: var(--diffs-bg-selection-text); }
::highlight(ferncast-find) { background-color: ${alpha("--surface-warning-base", 0.35)}; }
::highlight(ferncast-find-current) { background-color: ${alpha("--surface-warning-strong", 0.55)}; }
[data-line]${commented} { background-color: var(--diffs-bg-selection); }
[data-column-number]${commented} {
  box-shadow: inset 0 0 0 9999px var(--diffs-bg-selection-number);
  color: var(--diffs-selection-number-fg);
}
[data-line]${selected} {
  background-color: var(--diffs-bg-selection) !important;
  box-shadow: inset 2px 0 0 var(--diffs-selection-border);
}
[data-column-number]${selected},
[data-line-type='context'][data-column-number]${selected},
[data-line-type='context-expanded'][data-column-number]${selected},
[data-line-type='change-addition'][data-column-number]${selected},
[data-line-type='change-deletion'][data-column-number]${selected} {
  background-color: var(--diffs-bg-selection-number) !important;
  color: var(--diffs-selection-number-fg) !important;
}
[data-line-type='change-deletion'][data-line]${selected} {
  background-color: ${alpha("--diffs-deletion-base", 0.07)} !important;
}
:host([data-color-scheme='dark']) [data-line-type='change-deletion'][data-line]${selected} {
  background-color: ${alpha("--diffs-deletion-base", 0.1)} !important;
}
[data-separator-wrapper] { margin: 0 !important; border-radius: 0 !important; }
[data-expand-button] {
  width: 6.5ch !important; height: 24px !important; justify-content: end !important;
  padding-inline: 1ch !important;
}
[data-separator-multi-button] { grid-template-rows: 10px 10px !important; }
[data-separator-multi-button] [data-expand-button] { height: 12px !important; }
[data-separator-content] { height: 24px !important; }
[data-column-number], [data-interactive-line-numbers] [data-column-number] {
  background-color: var(--background-stronger) !important; cursor: default !important;
}
[data-interactive-lines] [data-line] { cursor: auto !important; }
[data-code] { overflow-x: auto !important; }
`
