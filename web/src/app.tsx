// The application's provider tree and routes. The desktop bridge renders `AppBaseProviders`
// around its server gate, and `AppInterface` once the shell has answered with the server.

import type { CodeProps } from "@larkspan/ui/code/code"
import { CodeComponent, DiffComponent } from "@larkspan/ui/code/context"
import type { DiffProps } from "@larkspan/ui/diff/diff"
import { DialogProvider } from "@larkspan/ui/dialog"
import { Font } from "@larkspan/ui/font"
import { ThemeProvider } from "@larkspan/ui/theme"
import { MetaProvider } from "@solidjs/meta"
import { Navigate, Route, type RouteSectionProps, Router } from "@solidjs/router"
import { ErrorBoundary, type JSX, Suspense } from "solid-js"
import { publishAutomationHooks } from "./automation"
import { Layout as AppShell } from "./components/layout/layout"
import { Loading } from "./components/loading"
import { GlobalSDKProvider, useGlobalSDK } from "./context/global-sdk"
import { GlobalSyncProvider } from "./context/global-sync"
import { LanguageProvider } from "./context/language"
import { MarkedProviderWithNativeParser } from "./context/marked"
import { ModelsProvider } from "./context/models"
import { LayoutProvider } from "./context/layout"
import { PlatformProvider, usePlatform } from "./context/platform"
import { CommandProvider } from "./context/command"
import { HighlightsProvider } from "./context/highlights"
import { NotificationProvider } from "./context/notification"
import { PermissionProvider } from "./context/permission"
import { ServerProvider } from "./context/server"
import { ServerKey } from "./context/server-key"
import { SettingsProvider } from "./context/settings"
import { UserProvider } from "./context/user"
import { type StreamConnection, watchEventStream } from "./event-stream-watch"
import { lazyComponent } from "./lazy-component"
import { ErrorPage } from "./pages/error"
import { thrownValue } from "./pages/error-chain"
import { Layout } from "./pages/layout"
import { SessionRoute } from "./pages/session-route"

// Pages and views load their code without suspending the routes around them (see lazy-component).
const Home = lazyComponent(() => import("./pages/home"), { fallback: () => <Loading />, name: "home-page" })
// The code and diff renderer and its highlighter load on first use, so they never delay the start.
const Code = lazyComponent<CodeProps>(() => import("@larkspan/ui/code/code").then((module) => ({ default: module.Code })))
const Diff = lazyComponent<DiffProps>(() => import("@larkspan/ui/diff/diff").then((module) => ({ default: module.Diff })))

/**
 * The providers that hold for the whole page, the server gate included: head, fonts, theme,
 * language (with the kit's texts bridged to it), the error page for anything that fails below,
 * dialogs, Markdown and the code and diff views.
 */
export function AppBaseProviders(props: { children?: JSX.Element }) {
  return (
    <MetaProvider>
      <Font />
      <ThemeProvider>
        <LanguageProvider>
          <ErrorBoundary fallback={(error) => <ErrorPage error={thrownValue(error)} />}>
            <DialogProvider>
              <MarkedProviderWithNativeParser>
                <DiffComponent.provider component={Diff}>
                  <CodeComponent.provider component={Code}>{props.children}</CodeComponent.provider>
                </DiffComponent.provider>
              </MarkedProviderWithNativeParser>
            </DialogProvider>
          </ErrorBoundary>
        </LanguageProvider>
      </ThemeProvider>
    </MetaProvider>
  )
}

export interface AppInterfaceProps {
  /** The address the shell answered. */
  defaultUrl: string
  /** The shell started that server itself. */
  isSidecar?: boolean
  /** Shown by the app shell before the routed page. */
  children?: JSX.Element
}

/**
 * The server connection and everything that belongs to one server. Below `ServerKey` the whole
 * tree, router included, is made anew when the active server changes.
 */
export function AppInterface(props: AppInterfaceProps) {
  const watched = watchEventStream(usePlatform())
  // The home page's code loads while the contexts above it read their records and the server's
  // state, rather than after.
  void Home.preload()
  return (
    <PlatformProvider value={watched.platform}>
      <ServerProvider defaultUrl={props.defaultUrl} isSidecar={props.isSidecar}>
        <ServerKey>
          <GlobalSDKProvider>
            <GlobalSyncProvider>
              <Router root={(root) => <RouterRoot connection={watched.connection()} extra={props.children} {...root} />}>
                <AppRoutes />
              </Router>
            </GlobalSyncProvider>
          </GlobalSDKProvider>
        </ServerKey>
      </ServerProvider>
    </PlatformProvider>
  )
}

/** The route table: home, and per project directory its session pages. */
export function AppRoutes() {
  return (
    <>
      <Route path="/" component={Home} />
      <Route path="/:dir" component={Layout}>
        <Route path="/" component={() => <Navigate href="session" />} />
        <Route path="/session/:id?" component={SessionRoute} />
      </Route>
    </>
  )
}

interface RouterRootProps extends RouteSectionProps {
  connection: StreamConnection
  extra?: JSX.Element
}

/** The router's root: the global contexts of the interface around the app shell and the page. */
function RouterRoot(props: RouterRootProps) {
  const global = useGlobalSDK()
  publishAutomationHooks()
  return (
    <div
      data-component="app"
      data-server={global.url}
      data-connection={props.connection}
      data-reconnected={global.reconnected()}
      class="contents"
    >
      <SettingsProvider>
        <PermissionProvider>
          <UserProvider>
            <LayoutProvider>
              <NotificationProvider>
                <ModelsProvider>
                  <CommandProvider>
                    <HighlightsProvider>
                      <AppShell>
                        {props.extra}
                        <Suspense fallback={<Loading />}>{props.children}</Suspense>
                      </AppShell>
                    </HighlightsProvider>
                  </CommandProvider>
                </ModelsProvider>
              </NotificationProvider>
            </LayoutProvider>
          </UserProvider>
        </PermissionProvider>
      </SettingsProvider>
    </div>
  )
}
