export { Spinner } from "./spinner"
