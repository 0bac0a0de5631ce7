// A private Xvfb whose frame buffer the benchmark reads directly (Xvfb -fbdir keeps the screen in
// an XWD file), so a driver can see when a window first shows something without any tool or
// script inside the measured program.
import { spawn } from "node:child_process"
import { closeSync, mkdtempSync, openSync, readSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"

export async function startScreen({ width = 1280, height = 1024 } = {}) {
  const folder = mkdtempSync(join(tmpdir(), "larkspan-screen-"))
  const xvfb = spawn(
    "Xvfb",
    ["-displayfd", "3", "-screen", "0", `${width}x${height}x24`, "-fbdir", folder, "-br", "-nolisten", "tcp"],
    { stdio: ["ignore", "ignore", "pipe", "pipe"] },
  )
  let errors = ""
  xvfb.stderr.on("data", (chunk) => (errors += chunk))
  const number = await new Promise((resolveNumber, reject) => {
    let text = ""
    xvfb.stdio[3].on("data", (chunk) => {
      text += chunk
      if (text.includes("\n")) resolveNumber(text.trim())
    })
    xvfb.on("exit", (code) => reject(new Error(`Xvfb exited with ${code}: ${errors}`)))
    xvfb.on("error", reject)
  })
  xvfb.removeAllListeners("exit")
  const stop = () => {
    if (xvfb.exitCode === null) xvfb.kill("SIGTERM")
    rmSync(folder, { recursive: true, force: true })
  }
  process.on("exit", stop)

  const file = join(folder, "Xvfb_screen0")
  const fd = openSync(file, "r")
  const header = Buffer.alloc(100)
  readSync(fd, header, 0, 100, 0)
  const field = (index) => header.readUInt32BE(index * 4)
  const [headerSize, bitsPerPixel, bytesPerLine, colours] = [field(0), field(11), field(12), field(19)]
  if (bitsPerPixel !== 32) throw new Error(`unexpected XWD pixel size ${bitsPerPixel}`)
  const pixels = Buffer.alloc(bytesPerLine * height)
  const offset = headerSize + colours * 12

  /**
   * The number of distinct pixel values in a region of the screen (the whole screen by default),
   * counted up to `cap`; the black of the empty root window is one of them.
   */
  function distinctColours({ left = 0, top = 0, right = width, bottom = height } = {}, cap = 256) {
    const rows = Math.max(0, bottom - top)
    if (rows === 0) return 0
    readSync(fd, pixels, 0, rows * bytesPerLine, offset + top * bytesPerLine)
    const seen = new Set()
    for (let y = 0; y < rows; y++) {
      const line = y * bytesPerLine
      for (let x = left; x < right; x++) {
        seen.add(pixels.readUInt32LE(line + x * 4) & 0xffffff)
        if (seen.size >= cap) return seen.size
      }
    }
    return seen.size
  }

  /** One pixel's colour as 0xRRGGBB. */
  function pixel(x, y) {
    const one = Buffer.alloc(4)
    readSync(fd, one, 0, 4, offset + y * bytesPerLine + x * 4)
    return one.readUInt32LE(0) & 0xffffff
  }

  return {
    env: { DISPLAY: `:${number}` },
    distinctColours,
    pixel,
    stop() {
      closeSync(fd)
      stop()
    },
  }
}
