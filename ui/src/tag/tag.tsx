import { type ComponentProps, splitProps } from "solid-js"

export interface TagProps extends ComponentProps<"span"> {
  size?: "normal" | "large"
}

export function Tag(props: TagProps) {
  const [local, rest] = splitProps(props, ["size"])
  return <span data-component="tag" data-size={local.size ?? "normal"} {...rest} />
}
