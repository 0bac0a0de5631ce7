import { type ComponentProps, type JSX, Show, splitProps } from "solid-js"

export interface AvatarProps extends Omit<ComponentProps<"div">, "style"> {
  src?: string
  /** Its first character stands in when there is no image. */
  fallback: string
  background?: string
  foreground?: string
  size?: "normal" | "small" | "large"
  style?: JSX.CSSProperties
}

export function Avatar(props: AvatarProps) {
  const [local, rest] = splitProps(props, ["src", "fallback", "background", "foreground", "size", "style"])
  const style = (): JSX.CSSProperties => ({
    ...local.style,
    ...(local.src
      ? {}
      : {
          ...(local.background ? { "--avatar-bg": local.background } : {}),
          ...(local.foreground ? { "--avatar-fg": local.foreground } : {}),
        }),
  })
  return (
    <div
      data-component="avatar"
      data-size={local.size ?? "normal"}
      data-has-image={local.src ? "" : undefined}
      style={style()}
      {...rest}
    >
      <Show when={local.src} fallback={Array.from(local.fallback)[0] ?? ""}>
        {(src) => <img data-slot="avatar-image" src={src()} alt="" draggable={false} />}
      </Show>
    </div>
  )
}
