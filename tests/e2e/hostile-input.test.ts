// Hostile and unlucky input on the real application: malformed arguments to commands of every kind
// are all answered, quickly, and leave the application answering; a script's link click reaches no
// opener; inherited inspector variables open no port.

import { spawn } from "node:child_process"
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs"
import { createConnection } from "node:net"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { freePort, larkspanBinary, launchApp, type RunningApp } from "./harness"

interface Outcome {
  command: string
  variant: string
  settled: boolean
  ok?: boolean
  text?: string
  ms: number
}

// Runs in the page: every command gets every malformed form of its argument `target`; each call is
// timed until it settles, or given up after fifteen seconds.
const PROBE = `
  const [commands] = args
  const invoke = window.__PLATFORM__.core.invoke
  const store = await invoke("plugin:store|load", { path: "e2e-hostile.json" })
  let deep = "leaf"
  for (let i = 0; i < 10000; i++) deep = [deep]
  const variants = {
    "wrong type": () => 12345,
    "missing key": () => undefined,
    "lone surrogate": () => "cut " + "\\u{1F600}".slice(0, 1),
    "lone low surrogate": () => "\\u{1F600}".slice(1) + " cut",
    "10,000 levels": () => deep,
    "NUL bytes": () => "a\\u0000b\\u0000",
    "20 MB string": () => "x".repeat(20 * 1024 * 1024),
  }
  const outcomes = []
  for (const { command, base, target } of commands) {
    for (const [variant, make] of Object.entries(variants)) {
      const callArgs = { ...base }
      if (callArgs.rid === "$store") callArgs.rid = store
      if (callArgs[target] === "$channel") callArgs[target] = new window.__PLATFORM__.core.Channel(() => {})
      const value = make()
      if (value === undefined) delete callArgs[target]
      else callArgs[target] = value
      const started = performance.now()
      const outcome = await Promise.race([
        invoke(command, callArgs).then(
          (result) => ({ settled: true, ok: true, text: typeof result === "string" ? result.slice(0, 80) : JSON.stringify(result)?.slice(0, 80) }),
          (error) => ({ settled: true, ok: false, text: String(error).slice(0, 300) }),
        ),
        new Promise((done) => setTimeout(() => done({ settled: false }), 15_000)),
      ])
      outcomes.push({ command, variant, ms: Math.round(performance.now() - started), ...outcome })
    }
  }
  return outcomes`

const COMMANDS = [
  // immediate
  { command: "check_app_exists", base: { appName: "git" }, target: "appName" },
  { command: "set_display_backend", base: { backend: "auto" }, target: "backend" },
  // asynchronous, on a worker
  { command: "parse_markdown_command", base: { markdown: "# hi" }, target: "markdown" },
  // plug-ins: a store value, an event's payload
  { command: "plugin:store|set", base: { rid: "$store", key: "k", value: 1 }, target: "value" },
  { command: "plugin:store|get", base: { rid: "$store", key: "k" }, target: "key" },
  { command: "plugin:event|emit", base: { event: "e2e-hostile", payload: "x" }, target: "payload" },
  // a callback channel
  { command: "await_initialization", base: { events: "$channel" }, target: "events" },
]

let app: RunningApp
let opened: string
let fakeBin: string

beforeAll(async () => {
  // The system's opener is `gio open -- URL`: a stand-in records what reaches it.
  fakeBin = mkdtempSync(join(tmpdir(), "larkspan-e2e-opener-"))
  opened = join(fakeBin, "opened.txt")
  writeFileSync(opened, "")
  writeFileSync(join(fakeBin, "gio"), `#!/bin/sh\nprintf '%s\\n' "$3" >> '${opened}'\n`, { mode: 0o755 })
  app = await launchApp({ env: { PATH: `${fakeBin}:${process.env.PATH}` } })
}, 60_000)
afterAll(async () => {
  await app?.stop()
  rmSync(fakeBin, { recursive: true, force: true })
})

describe("malformed arguments", () => {
  let outcomes: Outcome[]

  beforeAll(async () => {
    outcomes = []
    // One command per script: the driver gives a script 30 seconds.
    for (const command of COMMANDS) outcomes.push(...(await app.session.execute<Outcome[]>(PROBE, [command])))
  }, 300_000)

  // A 20 MB argument is copied several times on its way (stringified, posted to the shell's
  // process, converted, parsed, and its answer back): it gets more room on a busy machine.
  it("answers every call, each within a second and a 20 MB one within ten", () => {
    expect(outcomes).toHaveLength(COMMANDS.length * 7)
    const slow = outcomes.filter((o) => !o.settled || o.ms > (o.variant === "20 MB string" ? 10_000 : 1_000))
    expect(slow, JSON.stringify(slow, null, 1)).toEqual([])
  })

  it("rejects what cannot be read with the reason, in the invalid-args family", () => {
    for (const o of outcomes) {
      const where = `${o.command} / ${o.variant}: ${o.text}`
      if (o.variant.includes("surrogate")) {
        expect(o.ok, where).toBe(false)
        expect(o.text, where).toMatch(/^invalid args `\w+` for command `[^`]+`: .*lone UTF-16 surrogate/)
      }
      if (o.variant === "10,000 levels") {
        expect(o.ok, where).toBe(false)
        expect(o.text, where).toMatch(/^invalid args `\w+` for command `[^`]+`: nesting deeper than 512 levels$/)
      }
      if (o.variant === "wrong type" || o.variant === "missing key") {
        if (o.command === "plugin:store|set" || o.command === "plugin:event|emit") continue  // any value is data there
        expect(o.ok, where).toBe(false)
        expect(o.text, where).toMatch(/^invalid args `\w+` for command/)
      }
    }
  })

  it("keeps answering afterwards", async () => {
    expect(await app.invoke<boolean>("check_app_exists", { appName: "git" })).toBe(true)
    const store = await app.invoke<number>("plugin:store|load", { path: "e2e-hostile.json" })
    await app.invoke("plugin:store|set", { rid: store, key: "after", value: "ok \u{1F600}" })
    expect(await app.invoke("plugin:store|get", { rid: store, key: "after" })).toEqual(["ok \u{1F600}", true])
    expect(await app.invoke<string>("parse_markdown_command", { markdown: "**still**" })).toBe(
      "<p><strong>still</strong></p>\n",
    )
  })
})

describe("links", () => {
  const openedLinks = () => readFileSync(opened, "utf8").split("\n").filter(Boolean)

  it("opens a link only for a click the user made, never for a script's click", async () => {
    await app.session.execute(`
      for (const [id, href, className] of args[0]) {
        const a = document.createElement("a")
        a.id = id
        a.href = href
        a.className = className
        a.target = "_blank"
        a.textContent = id
        a.style.cssText = "position:fixed;top:4px;left:" + (id === "by-user" ? 4 : 200) + "px;z-index:99999;font-size:20px"
        document.body.append(a)
      }
      // Clicked by the page's own script, later, outside anything the driver did.
      setTimeout(() => {
        document.getElementById("by-script").click()
        document.getElementById("by-script-raw").dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true }))
      }, 1500)`, [
      ["by-script", "https://example.invalid/by-script", "external-link"],
      ["by-script-raw", "https://example.invalid/by-script-raw", ""],
      ["by-user", "https://example.invalid/by-user", "external-link"],
    ])
    await new Promise((r) => setTimeout(r, 3_000))
    expect(openedLinks()).toEqual([])
    // A real pointer click, as the driver's input actions make it.
    const element = await app.session.command<Record<string, string>>("POST", "/element", {
      using: "css selector",
      value: "#by-user",
    })
    await app.session.command("POST", `/element/${Object.values(element)[0]}/click`, {})
    const deadline = Date.now() + 5_000
    while (openedLinks().length === 0 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 100))
    expect(openedLinks()).toEqual(["https://example.invalid/by-user"])
  })
})

describe("inspector variables without the automation opt-in", () => {
  it("leaves nothing listening on the named ports", async () => {
    const [port, httpPort] = [await freePort(), await freePort()]
    const home = mkdtempSync(join(tmpdir(), "larkspan-e2e-"))
    mkdirSync(join(home, "run"), { mode: 0o700 })
    // Run directly, as a user would: no driver, no opt-in, the variables inherited.
    const env: Record<string, string> = {
      ...(Object.fromEntries(Object.entries(process.env).filter(([, v]) => v !== undefined)) as Record<string, string>),
      HOME: home,
      XDG_CONFIG_HOME: join(home, ".config"),
      XDG_DATA_HOME: join(home, ".local/share"),
      XDG_STATE_HOME: join(home, ".local/state"),
      XDG_CACHE_HOME: join(home, ".cache"),
      XDG_RUNTIME_DIR: join(home, "run"),
      MESA_SHADER_CACHE_DIR: join(tmpdir(), "larkspan-e2e-mesa-cache"),
      WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${port}`,
      WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${httpPort}`,
    }
    delete env.LARKSPAN_ALLOW_AUTOMATION
    let output = ""
    const child = spawn(larkspanBinary, [], { env, stdio: ["ignore", "pipe", "pipe"] })
    child.stdout?.on("data", (chunk) => (output += chunk))
    child.stderr?.on("data", (chunk) => (output += chunk))
    try {
      // The window, and with it the web context, exists once the application initialises.
      const deadline = Date.now() + 20_000
      while (!output.includes("Initializing app") && Date.now() < deadline && child.exitCode === null)
        await new Promise((r) => setTimeout(r, 100))
      expect(child.exitCode, output).toBeNull()
      await new Promise((r) => setTimeout(r, 2_000))
      for (const target of [port, httpPort]) expect(await listens(target), `port ${target}\n${output}`).toBe(false)
    } finally {
      const exited = new Promise((r) => (child.exitCode !== null ? r(null) : child.once("exit", r)))
      child.kill("SIGTERM")
      await Promise.race([exited, new Promise((r) => setTimeout(r, 5_000))])
      if (child.exitCode === null) child.kill("SIGKILL")
      rmSync(home, { recursive: true, force: true, maxRetries: 30, retryDelay: 100 })
    }
  }, 60_000)
})

function listens(port: number): Promise<boolean> {
  return new Promise((done) => {
    const socket = createConnection({ host: "127.0.0.1", port })
    socket.once("connect", () => {
      socket.destroy()
      done(true)
    })
    socket.once("error", () => done(false))
  })
}
