import { type ComponentProps, splitProps } from "solid-js"
import { chooseIconName, type FileNodeType } from "./choose"
import sprite from "./sprite.svg?url"

export interface FileIconProps extends ComponentProps<"svg"> {
  node: { path: string; type: FileNodeType }
  /** For a folder: whether it is open. */
  expanded?: boolean
}

export function FileIcon(props: FileIconProps) {
  const [local, rest] = splitProps(props, ["node", "expanded"])
  const name = () => chooseIconName(local.node.path, local.node.type, local.expanded ?? false)
  return (
    <svg data-component="file-icon" data-icon={name()} viewBox="0 0 16 16" aria-hidden="true" {...rest}>
      <use href={`${sprite}#${name()}`} />
    </svg>
  )
}
