// The terminal panel under its real contexts, against a running stand-in agent server whose
// address, password and project directory come in the page's query. Never part of the product.

import { MemoryRouter, Route, createMemoryHistory } from "@solidjs/router"
import { ThemeProvider } from "@larkspan/ui/theme"
import { createSignal } from "solid-js"
import { render } from "solid-js/web"
import { TerminalPanel } from "../../../web/src/components/terminal/terminal-panel"
import { GlobalSDKProvider } from "../../../web/src/context/global-sdk"
import { LanguageProvider, memoryRecord, useLanguage } from "../../../web/src/context/language"
import { PlatformProvider } from "../../../web/src/context/platform"
import { fakePlatform } from "../../../web/src/context/platform.fake"
import { SDKProvider } from "../../../web/src/context/sdk"
import { ServerProvider } from "../../../web/src/context/server"
import { ServerKey } from "../../../web/src/context/server-key"
import { SettingsProvider } from "../../../web/src/context/settings"
import { TerminalProvider, useTerminal } from "../../../web/src/context/terminal"
import { encodeDirectory } from "../../../web/src/pages/directory"

const query = new URLSearchParams(location.search)
const server = query.get("server")!
const password = query.get("password")!
const directory = query.get("directory")!

window.__FERNCAST__ = { serverPassword: password }

declare global {
  interface Window {
    terminalFixture: {
      setOpen(open: boolean): void
      ids(): string[]
      active(): string | undefined
      stored(): string | undefined
    }
  }
}

const authorization = `Basic ${btoa(`ferncast:${password}`)}`
const platform = fakePlatform({
  fetch(input, init) {
    const headers = new Headers(init?.headers)
    headers.set("Authorization", authorization)
    return fetch(input, { ...init, headers })
  },
})

function Panel() {
  const terminal = useTerminal()
  const language = useLanguage()
  const [open, setOpen] = createSignal(true)
  const [height, setHeight] = createSignal(320)
  window.terminalFixture = {
    setOpen,
    ids: () => terminal.all().map((record) => record.id),
    active: () => terminal.active(),
    stored: () => [...platform.files.values()].map((file) => file.data.get("workspace:terminal")).find(Boolean),
  }
  return (
    <div style={{ display: "flex", "flex-direction": "column", height: "100vh" }}>
      <div style={{ flex: "1" }} data-testid="terminal-ready">
        {terminal.ready() ? "ready" : "loading"}
      </div>
      <TerminalPanel
        open={open()}
        height={height()}
        resize={setHeight}
        close={() => setOpen(false)}
        terminal={terminal}
        language={language}
        command={{ keybind: () => "Ctrl+Alt+T" }}
        handoff={[]}
      />
    </div>
  )
}

const history = createMemoryHistory()
history.set({ value: `/${encodeDirectory(directory)}/session`, replace: true })

render(
  () => (
    <PlatformProvider value={platform}>
      <LanguageProvider record={memoryRecord("en")}>
        <ThemeProvider>
          <ServerProvider defaultUrl={server} isSidecar>
            <ServerKey>
              <GlobalSDKProvider>
                <SettingsProvider>
                  <MemoryRouter history={history}>
                    <Route
                      path="/:dir/session/:id?"
                      component={() => (
                        <SDKProvider directory={directory}>
                          <TerminalProvider>
                            <Panel />
                          </TerminalProvider>
                        </SDKProvider>
                      )}
                    />
                  </MemoryRouter>
                </SettingsProvider>
              </GlobalSDKProvider>
            </ServerKey>
          </ServerProvider>
        </ThemeProvider>
      </LanguageProvider>
    </PlatformProvider>
  ),
  document.getElementById("root")!,
)
