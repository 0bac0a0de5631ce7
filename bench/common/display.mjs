// An X display for the benchmarks: the caller's DISPLAY, or a private Xvfb started here.
import { spawn } from "node:child_process"

export async function ensureDisplay() {
  if (process.env.DISPLAY) return { env: {}, stop() {} }
  // Xvfb picks a free display number and writes it to file descriptor 3.
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "pipe", "pipe"],
  })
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
  xvfb.stderr.removeAllListeners("data")
  // Also when the driver fails: a child process outlives node otherwise.
  const stop = () => xvfb.exitCode === null && xvfb.kill("SIGTERM")
  process.on("exit", stop)
  return { env: { DISPLAY: `:${number}` }, stop }
}
