export { Collapsible } from "./collapsible"
