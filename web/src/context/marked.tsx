// Markdown for the application: the kit's `Marked` context with the shell's converter, so no
// Markdown grammar runs in the page. Only the context module is imported here: the Markdown view
// and its rendering steps load with the first page that shows Markdown.

import { MarkedProvider } from "@larkspan/ui/markdown/context"
import type { JSX } from "solid-js"
import { usePlatform } from "./platform"

export function MarkedProviderWithNativeParser(props: { children?: JSX.Element }) {
  const platform = usePlatform()
  return <MarkedProvider nativeParser={(markdown) => platform.parseMarkdown(markdown)}>{props.children}</MarkedProvider>
}
