// The yardstick: the emulator set up as in its own demo (fit add-on, the same options as the
// application's view), writing a flood from memory in the given chunk size.
import "@xterm/xterm/css/xterm.css"
import { FitAddon } from "@xterm/addon-fit"
import { Terminal } from "@xterm/xterm"
import { sgrLog, yesFlood } from "../payloads"

declare global {
  interface Window {
    bare: { run(kind: "yes" | "sgr", bytes: number, chunk: number): Promise<void> }
  }
}

const term = new Terminal({
  cursorStyle: "bar",
  fontSize: 14,
  allowTransparency: true,
  convertEol: true,
  scrollback: 10_000,
  theme: { background: "#191515", foreground: "#d4d4d4" },
})
const fit = new FitAddon()
term.loadAddon(fit)
term.open(document.getElementById("terminal")!)
fit.fit()

window.bare = {
  run(kind, bytes, chunk) {
    const data = (kind === "yes" ? yesFlood(bytes) : sgrLog(bytes)) + "\nEND-MARK\n"
    return new Promise((resolve) => {
      for (let at = 0; at < data.length; at += chunk) {
        const last = at + chunk >= data.length
        term.write(data.slice(at, at + chunk), last ? () => resolve() : undefined)
      }
    })
  },
}
