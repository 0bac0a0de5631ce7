// SEAM: the application's base providers come later; until then the desktop root needs the
// language (and the kit's texts bridged to it), the error boundary with the error page, and
// Markdown through the shell's converter.

import { ErrorBoundary, type JSX } from "solid-js"
import { LanguageProvider } from "../context/language"
import { MarkedProviderWithNativeParser } from "../context/marked"
import { ErrorPage } from "../pages/error"

export function AppBaseProviders(props: { children?: JSX.Element }) {
  return (
    <LanguageProvider>
      <ErrorBoundary fallback={(error) => <ErrorPage error={error} />}>
        <MarkedProviderWithNativeParser>{props.children}</MarkedProviderWithNativeParser>
      </ErrorBoundary>
    </LanguageProvider>
  )
}
