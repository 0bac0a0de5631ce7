export { Select, type SelectProps, type SelectSection } from "./select"
export { makeHighlight } from "./use-highlight"
