export { type DiffBars, type DiffCounts, diffBars, sumChanges } from "./bars"
export { DiffChanges, type DiffChangesProps } from "./diff-changes"
