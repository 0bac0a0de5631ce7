export { Link, type LinkProps } from "./link"
export { type LinkOpener, LinkOpenerProvider, useLinkOpener } from "./link-opener"
