export { chooseIconName, type FileNodeType, openVariant, spriteIconNames } from "./choose"
export { FileIcon, type FileIconProps } from "./file-icon"
export { FILE_ICONS } from "./table"
