import { type ComponentProps, splitProps } from "solid-js"
import { providerIconId } from "./ids"
import sprite from "./sprite.svg?url"

export interface ProviderIconProps extends Omit<ComponentProps<"svg">, "id"> {
  /** A provider id; one the sprite lacks shows the "synthetic" symbol. */
  id: string
}

export function ProviderIcon(props: ProviderIconProps) {
  const [local, rest] = splitProps(props, ["id"])
  return (
    <svg data-component="provider-icon" viewBox="0 0 16 16" aria-hidden="true" {...rest}>
      <use href={`${sprite}#${providerIconId(local.id)}`} />
    </svg>
  )
}
