// SEAM: the application's base providers come later; until then the desktop root needs the
// language (and the kit's texts bridged to it), the error boundary with the error page,
// Markdown through the shell's converter, and the code and diff components that the kit's
// shared views reach through their contexts.

import { CodeComponent, DiffComponent } from "@larkspan/ui/code/context"
import { ErrorBoundary, type JSX, lazy } from "solid-js"
import { LanguageProvider } from "../context/language"
import { MarkedProviderWithNativeParser } from "../context/marked"
import { ErrorPage } from "../pages/error"

// The renderer and its highlighter load on first use, so they never delay the page's start.
const Code = lazy(() => import("@larkspan/ui/code/code").then((module) => ({ default: module.Code })))
const Diff = lazy(() => import("@larkspan/ui/diff/diff").then((module) => ({ default: module.Diff })))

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
