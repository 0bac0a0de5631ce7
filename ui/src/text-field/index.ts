export { TextField, type TextFieldProps } from "./text-field"
export { COPIED_MS, createCopy } from "./use-copy"
