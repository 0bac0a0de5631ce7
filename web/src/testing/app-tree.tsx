// The application's provider tree around its routes, for tests that drive whole pages against a
// fake server: the same contexts in the same order as the real window, on a memory router.

import { DialogProvider } from "@larkspan/ui/dialog"
import { MarkedProvider } from "@larkspan/ui/markdown"
import { type MemoryHistory, MemoryRouter, type RouteSectionProps } from "@solidjs/router"
import { ThemeProvider } from "@larkspan/ui/theme"
import { type JSX, Show, Suspense } from "solid-js"
import { AppRoutes } from "../app"
import { Layout as AppShell } from "../components/layout/layout"
import { CommandProvider } from "../context/command"
import { GlobalSDKProvider } from "../context/global-sdk"
import { GlobalSyncProvider } from "../context/global-sync"
import { LanguageProvider, memoryRecord } from "../context/language"
import { LayoutProvider } from "../context/layout"
import { ModelsProvider } from "../context/models"
import { NotificationProvider } from "../context/notification"
import { PermissionProvider } from "../context/permission"
import { type Platform, PlatformProvider } from "../context/platform"
import { ServerProvider } from "../context/server"
import { ServerKey } from "../context/server-key"
import { SettingsProvider } from "../context/settings"
import { UserProvider } from "../context/user"

export interface AppTreeProps {
  platform: Platform
  serverUrl: string
  history: MemoryHistory
  /** Drawn in the router root beside the routed page (a probe that reads a context, say). */
  probe?: () => JSX.Element
  /** Style of the element around the routed page. */
  pageStyle?: JSX.CSSProperties
  /** Draws the app shell (title bar, sidebar) around the routed page, with the theme it reads. */
  shell?: boolean
}

/** Markdown as one escaped paragraph: pages under test need text, not the shell's parser. */
const paragraph = async (text: string) =>
  `<p>${text.replaceAll("&", "&amp;").replaceAll("<", "&lt;").replaceAll(">", "&gt;")}</p>`

export function AppTree(props: AppTreeProps) {
  const Root = (route: RouteSectionProps) => (
    <SettingsProvider>
      <PermissionProvider>
      <UserProvider>
        <LayoutProvider>
          <NotificationProvider>
          <ModelsProvider>
            <CommandProvider>
              {props.probe?.()}
              <Show
                when={props.shell}
                fallback={
                  <div style={props.pageStyle}>
                    <Suspense>{route.children}</Suspense>
                  </div>
                }
              >
                <ThemeProvider>
                  <AppShell>
                    <Suspense>{route.children}</Suspense>
                  </AppShell>
                </ThemeProvider>
              </Show>
            </CommandProvider>
          </ModelsProvider>
          </NotificationProvider>
        </LayoutProvider>
      </UserProvider>
      </PermissionProvider>
    </SettingsProvider>
  )
  return (
    <PlatformProvider value={props.platform}>
      <LanguageProvider record={memoryRecord("en")}>
        <DialogProvider>
          <MarkedProvider nativeParser={paragraph}>
            <ServerProvider defaultUrl={props.serverUrl} isSidecar>
              <ServerKey>
                <GlobalSDKProvider>
                  <GlobalSyncProvider>
                    <MemoryRouter history={props.history} root={Root}>
                      <AppRoutes />
                    </MemoryRouter>
                  </GlobalSyncProvider>
                </GlobalSDKProvider>
              </ServerKey>
            </ServerProvider>
          </MarkedProvider>
        </DialogProvider>
      </LanguageProvider>
    </PlatformProvider>
  )
}
