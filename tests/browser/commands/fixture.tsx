// The Command context with the palette, the shortcut page and the release notes under their real
// providers, over a fake server and in-memory store files, for browser tests of key handling.

import "./fixture.css"
import { Dialog, DialogProvider, useDialog } from "@larkspan/ui/dialog"
import { MemoryRouter, Route, createMemoryHistory } from "@solidjs/router"
import { createSignal, Show } from "solid-js"
import { render } from "solid-js/web"
import { DialogReleaseNotes } from "../../../web/src/components/dialog-release-notes/dialog-release-notes"
import { DialogSelectFile } from "../../../web/src/components/dialog-select-file/dialog-select-file"
import { SettingsKeybinds } from "../../../web/src/components/dialog-settings/settings-keybinds"
import { CommandProvider, useCommand } from "../../../web/src/context/command"
import { GlobalSDKProvider } from "../../../web/src/context/global-sdk"
import { GlobalSyncProvider } from "../../../web/src/context/global-sync"
import { BASE_URL, fakeServer, healthyServer } from "../../../web/src/context/global-sync/server.fake"
import { LanguageProvider, memoryRecord } from "../../../web/src/context/language"
import { LayoutProvider } from "../../../web/src/context/layout"
import { PlatformProvider } from "../../../web/src/context/platform"
import { fakePlatform } from "../../../web/src/context/platform.fake"
import { SDKProvider } from "../../../web/src/context/sdk"
import { ServerProvider } from "../../../web/src/context/server"
import { ServerKey } from "../../../web/src/context/server-key"
import { SettingsProvider } from "../../../web/src/context/settings"

declare global {
  interface Window {
    commandsFixture: {
      /** Command ids in the order they ran, with their source. */
      ran: string[]
      /** Highlight effects applied and undone, in order. */
      previews: string[]
      openDialog(): void
      closeDialog(): void
      registerPalette(): void
      showKeybinds(shown: boolean): void
      /** While on, a capture-phase listener takes Ctrl+G for itself. */
      stopper(on: boolean): void
      releaseNotes(count: number): void
      suspended(): boolean
      /** Fills the registry and the server for the palette benchmark: commands, files and sessions. */
      loadBench(commands: number, files: number, sessions: number): void
      /**
       * The file search answers these lists in the order its answers go out, and holds the next
       * request until `releaseFileSearch`.
       */
      holdFileSearch(answers: string[][]): void
      releaseFileSearch(): void
    }
  }
}

const DIRECTORY = "/work/app"
const backend = fakeServer(healthyServer(DIRECTORY))
const platform = fakePlatform({ fetch: (input, init) => backend.fetch(String(input), init) })
const ran: string[] = []
const previews: string[] = []
const [keybindsShown, setKeybindsShown] = createSignal(false)

let stopping: ((event: KeyboardEvent) => void) | undefined
let heldSearch: { release: () => void } | undefined

function Probe() {
  const command = useCommand()
  const dialog = useDialog()
  const [palette, setPalette] = createSignal(false)
  const [benchCommands, setBenchCommands] = createSignal(0)
  command.register("bench", () =>
    Array.from({ length: benchCommands() }, (_, index) => ({
      id: `bench.command${index}`,
      title: `Command number ${index}`,
      description: index % 3 ? undefined : `Does thing ${index}`,
      category: "Bench",
      keybind: index % 10 ? undefined : `mod+alt+${index % 9}`,
      onSelect: () => undefined,
    })),
  )
  const run = (id: string) => (source?: string) => ran.push(`${id}:${source ?? "menu"}`)
  command.register("fixture", () => [
    { id: "fixture.run", title: "Run the fixture", category: "Fixture", keybind: "mod+k", onSelect: run("fixture.run") },
    { id: "fixture.go", title: "Go somewhere", category: "Fixture", keybind: "mod+g", onSelect: run("fixture.go") },
    { id: "fixture.bare", title: "Bare key", category: "Fixture", keybind: "b", onSelect: run("fixture.bare") },
    {
      id: "session.new",
      title: "Preview me",
      category: "Fixture",
      onSelect: run("session.new"),
      onHighlight: () => {
        previews.push("apply")
        return () => previews.push("undo")
      },
    },
  ])
  const PaletteCommand = () => {
    command.register("palette", () => [
      {
        id: "file.open",
        title: "Open file",
        category: "File",
        keybind: "mod+f",
        onSelect: () => dialog.show(() => <DialogSelectFile />),
      },
    ])
    return null
  }
  window.commandsFixture = {
    ran,
    previews,
    openDialog: () => dialog.show(() => <Dialog title="Plain">plain</Dialog>),
    closeDialog: () => dialog.close(),
    registerPalette: () => setPalette(true),
    showKeybinds: setKeybindsShown,
    stopper(on) {
      if (stopping) document.removeEventListener("keydown", stopping, true)
      stopping = undefined
      if (!on) return
      stopping = (event) => {
        if (event.ctrlKey && event.key.toLowerCase() === "g") {
          event.preventDefault()
          event.stopPropagation()
          ran.push("stopper")
        }
      }
      document.addEventListener("keydown", stopping, true)
    },
    releaseNotes(count) {
      const highlights = Array.from({ length: count }, (_, index) => ({ title: `Page ${index + 1}`, description: `About ${index + 1}` }))
      dialog.show(() => <DialogReleaseNotes highlights={highlights} />)
    },
    suspended: () => command.suspended(),
    loadBench(commands, files, sessions) {
      backend.on("GET /find/file", () =>
        Array.from({ length: files }, (_, index) => `src/module-${index % 20}/component-${index}.tsx`),
      )
      backend.on("GET /session", () =>
        Array.from({ length: sessions }, (_, index) => ({
          id: `ses_${index}`,
          title: `Session about commands ${index}`,
          time: { created: 1, updated: Date.now() - index * 60_000 },
        })),
      )
      setBenchCommands(commands)
      setPalette(true)
    },
    holdFileSearch(answers) {
      const queue = [...answers]
      backend.on("GET /find/file", () => queue.shift() ?? [])
      heldSearch = backend.hold("GET /find/file")
    },
    releaseFileSearch: () => heldSearch?.release(),
  }
  return (
    <>
      <Show when={palette()}>
        <PaletteCommand />
      </Show>
      <input data-testid="field" />
      <Show when={keybindsShown()}>
        <SettingsKeybinds />
      </Show>
      <p data-testid="commands-ready">ready</p>
    </>
  )
}

const history = createMemoryHistory()
history.set({ value: `/${btoa(DIRECTORY).replaceAll("=", "")}/session`, replace: true })

render(
  () => (
    <PlatformProvider value={platform}>
      <LanguageProvider record={memoryRecord("en")}>
        <DialogProvider>
          <ServerProvider defaultUrl={BASE_URL}>
            <ServerKey>
              <GlobalSDKProvider>
                <GlobalSyncProvider>
                  <MemoryRouter
                    history={history}
                    root={(props) => (
                      <SettingsProvider>
                        <LayoutProvider>
                          <CommandProvider>{props.children}</CommandProvider>
                        </LayoutProvider>
                      </SettingsProvider>
                    )}
                  >
                    <Route
                      path="/:dir/session/:id?"
                      component={() => (
                        <SDKProvider directory={DIRECTORY}>
                          <Probe />
                        </SDKProvider>
                      )}
                    />
                  </MemoryRouter>
                </GlobalSyncProvider>
              </GlobalSDKProvider>
            </ServerKey>
          </ServerProvider>
        </DialogProvider>
      </LanguageProvider>
    </PlatformProvider>
  ),
  document.getElementById("root")!,
)
