import { type ComponentProps, splitProps } from "solid-js"
import { APP_ICONS, type AppIconId } from "./images"

export interface AppIconProps extends Omit<ComponentProps<"img">, "id" | "src"> {
  id: AppIconId
}

export function AppIcon(props: AppIconProps) {
  const [local, rest] = splitProps(props, ["id", "alt"])
  return <img data-component="app-icon" src={APP_ICONS[local.id]} alt={local.alt ?? ""} draggable={false} {...rest} />
}
