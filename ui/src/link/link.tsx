import { type ComponentProps, splitProps } from "solid-js"
import { useLinkOpener } from "./link-opener"

export interface LinkProps extends Omit<ComponentProps<"button">, "type"> {
  href: string
}

/** A button that looks like an underlined strong text and opens `href` through the platform. */
export function Link(props: LinkProps) {
  const [local, rest] = splitProps(props, ["href", "onClick"])
  const open = useLinkOpener()
  return (
    <button
      type="button"
      data-component="link"
      onClick={(event) => {
        if (typeof local.onClick === "function") local.onClick(event)
        if (!event.defaultPrevented) open(local.href)
      }}
      {...rest}
    />
  )
}
