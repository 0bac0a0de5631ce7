// SEAM: the application's base providers come later; until then the desktop root needs the
// fonts, the theme, the language (and the kit's texts bridged to it) and the error boundary with
// the error page.

import { Font } from "@larkspan/ui/font"
import { ThemeProvider } from "@larkspan/ui/theme"
import { ErrorBoundary, type JSX } from "solid-js"
import { LanguageProvider } from "../context/language"
import { ErrorPage } from "../pages/error"

export function AppBaseProviders(props: { children?: JSX.Element }) {
  return (
    <>
      <Font />
      <ThemeProvider>
        <LanguageProvider>
          <ErrorBoundary fallback={(error) => <ErrorPage error={error} />}>{props.children}</ErrorBoundary>
        </LanguageProvider>
      </ThemeProvider>
    </>
  )
}
