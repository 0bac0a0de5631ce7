// The terminal emulator behind one small adapter, loaded on first use: the emulator, its fit,
// serializer and link add-ons, and its style sheet. A failed load is forgotten, so that the next
// view tries again.

import type { FitAddon } from "@xterm/addon-fit"
import type { SerializeAddon } from "@xterm/addon-serialize"
import type { WebLinksAddon } from "@xterm/addon-web-links"
import type { Terminal } from "@xterm/xterm"

export interface EmulatorModules {
  Terminal: typeof Terminal
  FitAddon: typeof FitAddon
  SerializeAddon: typeof SerializeAddon
  WebLinksAddon: typeof WebLinksAddon
}

export type Emulator = Terminal

let loading: Promise<EmulatorModules> | undefined

async function load(): Promise<EmulatorModules> {
  const [xterm, fit, serialize, links] = await Promise.all([
    import("@xterm/xterm"),
    import("@xterm/addon-fit"),
    import("@xterm/addon-serialize"),
    import("@xterm/addon-web-links"),
    import("@xterm/xterm/css/xterm.css"),
  ])
  return {
    Terminal: xterm.Terminal,
    FitAddon: fit.FitAddon,
    SerializeAddon: serialize.SerializeAddon,
    WebLinksAddon: links.WebLinksAddon,
  }
}

/** The emulator's modules, loaded once per page. */
export function loadEmulator(loader: () => Promise<EmulatorModules> = load): Promise<EmulatorModules> {
  if (!loading) {
    const attempt = loader()
    loading = attempt
    attempt.catch(() => {
      if (loading === attempt) loading = undefined
    })
  }
  return loading
}
