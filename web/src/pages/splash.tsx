// The application's logo image in its three uses, and the splash screen shown while the shell
// starts the server: the logo, pulsing, on the page background, with the strip where the shell
// puts the window controls.

import { type JSX, splitProps } from "solid-js"
import logoUrl from "../assets/larkspan-logo.svg"
import { WINDOW_CONTROLS_MARKER } from "../desktop/markers"

export interface LogoProps {
  class?: string
}

const FILL: JSX.CSSProperties = { "object-fit": "contain", width: "100%", height: "100%" }

function LogoImage(props: LogoProps & { variant: string; style?: JSX.CSSProperties; ref?: (element: HTMLImageElement) => void }) {
  const [local, rest] = splitProps(props, ["variant"])
  return <img data-component="logo" data-variant={local.variant} src={logoUrl} alt="Larkspan" draggable={false} {...rest} />
}

/** The logo filling its box; the splash screen's image. */
export function Splash(props: LogoProps & { ref?: (element: HTMLImageElement) => void }) {
  return <LogoImage variant="splash" class={props.class} ref={props.ref} style={FILL} />
}

/** The logo at its own size. */
export function Logo(props: LogoProps) {
  return <LogoImage variant="logo" class={props.class} style={{ "object-fit": "contain" }} />
}

/** The logo filling its box, as a small mark beside other content. */
export function Mark(props: LogoProps) {
  return <LogoImage variant="mark" class={props.class} style={FILL} />
}

export function SplashScreen() {
  return (
    <div data-component="splash" class="fixed inset-0 flex items-center justify-center bg-(--background-base)">
      <div data-slot="splash-mark" class="size-20 animate-pulse opacity-60">
        <Splash />
      </div>
      <div data-slot="splash-controls" class="absolute top-0 right-0 h-10 w-40" {...{ [WINDOW_CONTROLS_MARKER]: "" }} />
    </div>
  )
}
