export { AppIcon, type AppIconProps } from "./app-icon"
export { APP_ICON_IDS, APP_ICONS, type AppIconId } from "./images"
