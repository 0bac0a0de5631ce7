import { type ComponentProps, splitProps } from "solid-js"

export interface CardProps extends ComponentProps<"div"> {
  /** "error" for error cards; "normal" when absent. */
  variant?: "normal" | "error"
}

/** A framed block; the variant reaches the style as `data-variant`. */
export function Card(props: CardProps) {
  const [local, rest] = splitProps(props, ["variant"])
  return <div data-component="card" data-variant={local.variant ?? "normal"} {...rest} />
}
