export { Icon, type IconProps, type IconSize } from "./icon"
export { type IconName, icons } from "./icons"
