// SEAM: the application's base providers come later; until then the desktop root needs the
// language (and the kit's texts bridged to it), the error boundary with the error page,
// Markdown through the shell's converter, and the code and diff components that the kit's
// shared views reach through their contexts.

import { Code, CodeComponent, DiffComponent } from "@larkspan/ui/code"
import { Diff } from "@larkspan/ui/diff"
import { ErrorBoundary, type JSX } from "solid-js"
import { LanguageProvider } from "../context/language"
import { MarkedProviderWithNativeParser } from "../context/marked"
import { ErrorPage } from "../pages/error"

export function AppBaseProviders(props: { children?: JSX.Element }) {
  return (
    <LanguageProvider>
      <ErrorBoundary fallback={(error) => <ErrorPage error={error} />}>
        <MarkedProviderWithNativeParser>
          <DiffComponent.provider component={Diff}>
            <CodeComponent.provider component={Code}>{props.children}</CodeComponent.provider>
          </DiffComponent.provider>
        </MarkedProviderWithNativeParser>
      </ErrorBoundary>
    </LanguageProvider>
  )
}
