// The stand-in agent server, started by the benchmark itself (no password) in a private state
// folder, so the shell finds a server already answering on the port.
import { spawn } from "node:child_process"
import { mkdtempSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"

export async function startStandin(command, port, extraEnv = {}) {
  const home = mkdtempSync(join(tmpdir(), "larkspan-bench-standin-"))
  const env = { ...process.env, ...extraEnv, XDG_STATE_HOME: join(home, "state"), XDG_CONFIG_HOME: join(home, "config") }
  delete env.FERNCAST_SERVER_PASSWORD
  const child = spawn(command, ["serve", "--hostname", "127.0.0.1", "--port", String(port)], {
    env,
    stdio: ["ignore", "pipe", "pipe"],
  })
  let output = ""
  await new Promise((resolveReady, reject) => {
    child.stdout.on("data", (chunk) => {
      output += chunk
      if (output.includes("server listening on")) resolveReady()
    })
    child.stderr.on("data", (chunk) => (output += chunk))
    child.on("error", reject)
    child.on("exit", (code) => reject(new Error(`the stand-in exited (${code}): ${output}`)))
  })
  const health = await fetch(`http://127.0.0.1:${port}/global/health`)
  if (!health.ok) throw new Error(`the stand-in's health answered ${health.status}`)
  return {
    stop() {
      child.removeAllListeners("exit")
      child.kill("SIGTERM")
      rmSync(home, { recursive: true, force: true })
    },
  }
}
