// The yardstick: the emulator set up as in its own demo (fit add-on, the same options as the
// application's view), writing a flood from memory in the given chunk size. Writes go out as fast
// as the emulator takes them: the next chunk as soon as the emulator has parsed one, with up to
// 1 MB handed over and unparsed, so that it never waits for data and never reaches the size at
// which it discards writes. `#webgl` draws with the WebGL add-on instead of the DOM.
import "@xterm/xterm/css/xterm.css"
import { FitAddon } from "@xterm/addon-fit"
import { Terminal } from "@xterm/xterm"
import { asTerminalOutput, sgrLog, yesFlood } from "../payloads"

declare global {
  interface Window {
    bare: {
      /** Sizes the emulator's box (as the panel's in the page measured) and makes the flood. */
      prepare(kind: "yes" | "sgr", bytes: number, size: { width: number; height: number }): Promise<string>
      /** Writes the prepared flood; resolves once the emulator has parsed all of it. */
      run(chunk: number): Promise<void>
    }
  }
}

const renderer = location.hash === "#webgl" ? "webgl" : "dom"
const box = document.getElementById("terminal")!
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
term.open(box)
fit.fit()

let data = ""
const WINDOW = 1_000_000

window.bare = {
  async prepare(kind, bytes, size) {
    box.style.width = `${size.width}px`
    box.style.height = `${size.height}px`
    fit.fit()
    if (renderer === "webgl") {
      const { WebglAddon } = await import("@xterm/addon-webgl")
      term.loadAddon(new WebglAddon())
    }
    data = asTerminalOutput((kind === "yes" ? yesFlood(bytes) : sgrLog(bytes)) + "\nEND-MARK\n")
    return `${renderer} ${term.cols}x${term.rows}`
  },
  run(chunk) {
    return new Promise((resolve) => {
      let at = 0
      let unparsed = 0
      const feed = () => {
        while (unparsed < WINDOW && at < data.length) {
          const piece = data.slice(at, at + chunk)
          at += piece.length
          unparsed += piece.length
          const last = at >= data.length
          term.write(piece, () => {
            unparsed -= piece.length
            if (last) resolve()
            else feed()
          })
        }
      }
      feed()
    })
  },
}
