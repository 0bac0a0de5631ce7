export { Diff, type DiffProps } from "./diff"
