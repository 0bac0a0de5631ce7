// Starts one program for a measured run in a fresh home folder, in its own process group so
// that stopping it also ends the web engine's helper processes.
import { spawn } from "node:child_process"
import { mkdirSync, mkdtempSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"

const kTimeoutMs = 30_000

export function launch(command, args, extraEnv) {
  const home = mkdtempSync(join(tmpdir(), "larkspan-bench-"))
  mkdirSync(join(home, "run"), { mode: 0o700 })
  const env = {
    ...process.env,
    ...extraEnv,
    HOME: home,
    XDG_CONFIG_HOME: join(home, ".config"),
    XDG_DATA_HOME: join(home, ".local/share"),
    XDG_STATE_HOME: join(home, ".local/state"),
    XDG_CACHE_HOME: join(home, ".cache"),
    XDG_RUNTIME_DIR: join(home, "run"),
  }
  let output = ""
  const startedAt = performance.now()
  const child = spawn(command, args, { env, detached: true, stdio: ["ignore", "pipe", "pipe"] })
  child.stdout.on("data", (chunk) => (output += chunk))
  child.stderr.on("data", (chunk) => (output += chunk))
  let timer
  const failed = new Promise((_, reject) => {
    child.on("error", reject)
    child.on("exit", (code, signal) => reject(new Error(`exited early (${signal ?? code})`)))
    timer = setTimeout(() => reject(new Error(`no paint within ${kTimeoutMs / 1000} s`)), kTimeoutMs)
  })
  failed.catch(() => {})

  async function stop() {
    clearTimeout(timer)
    signalGroup("SIGTERM")
    const deadline = Date.now() + 3000
    while (groupAlive() && Date.now() < deadline) await new Promise((r) => setTimeout(r, 20))
    if (groupAlive()) signalGroup("SIGKILL")
    rmSync(home, { recursive: true, force: true })
  }
  function signalGroup(signal) {
    try {
      process.kill(-child.pid, signal)
    } catch {
      // already gone
    }
  }
  function groupAlive() {
    try {
      process.kill(-child.pid, 0)
      return true
    } catch {
      return false
    }
  }
  return { pid: child.pid, startedAt, failed, output: () => output, stop }
}
