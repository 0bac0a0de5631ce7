// Markdown for the application: the kit's `Marked` context with the shell's converter, so no
// Markdown grammar runs in the page.

import { MarkedProvider } from "@larkspan/ui/markdown"
import type { JSX } from "solid-js"
import { usePlatform } from "./platform"

export function MarkedProviderWithNativeParser(props: { children?: JSX.Element }) {
  const platform = usePlatform()
  return <MarkedProvider nativeParser={(markdown) => platform.parseMarkdown(markdown)}>{props.children}</MarkedProvider>
}
