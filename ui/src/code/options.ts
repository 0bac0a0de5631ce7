// The renderer's settings and the style overrides the application injects into its shadow root.

import { DIFF_STYLE_OVERRIDES } from "./style-overrides"

export type DiffStyle = "unified" | "split"

export function createDefaultOptions(diffStyle?: DiffStyle) {
  const style = diffStyle ?? "unified"
  return {
    theme: "Ferncast",
    themeType: "system" as const,
    disableLineNumbers: false,
    overflow: "wrap" as "wrap" | "scroll",
    diffStyle: style,
    diffIndicators: "bars" as const,
    disableBackground: false,
    expansionLineCount: 20,
    lineDiffType: style === "split" ? ("word-alt" as const) : ("none" as const),
    maxLineDiffLength: 1000,
    tokenizeMaxLineLength: 1000,
    disableFileHeader: true,
    unsafeCSS: DIFF_STYLE_OVERRIDES,
  }
}

/** Style variables set on the host of both views; the renderer reads them through its shadow root. */
export const HOST_STYLE: Record<string, string> = {
  "--diffs-font-family": "var(--font-family-mono)",
  "--diffs-font-size": "var(--font-size-small)",
  "--diffs-line-height": "24px",
  "--diffs-tab-size": "2",
  "--diffs-font-features": "var(--font-family-mono--font-feature-settings)",
  "--diffs-header-font-family": "var(--font-family-sans)",
  "--diffs-gap-block": "0",
  "--diffs-min-number-column-width": "4ch",
}
