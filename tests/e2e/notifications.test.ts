// A finished turn heard and seen in the real application: a session bus of the test's own with a
// small recording notification service, and a PulseAudio null sink whose monitor is recorded, so
// that the sound that plays is measured (with sox) rather than assumed.

import { type ChildProcess, execFileSync, spawn } from "node:child_process"
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, realpathSync, rmSync, statSync, writeFileSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { appDataDir, findProcess, launchApp, type RunningApp, screenshot, waitOnPage } from "./harness"
import { serverCall } from "./page-server"

const HERE = import.meta.dirname

/** Starts a program and waits for a line of its standard output that `ready` accepts. */
function startUntil(command: string, args: string[], env: NodeJS.ProcessEnv, ready: (line: string) => string | undefined) {
  const child = spawn(command, args, { env, stdio: ["ignore", "pipe", "pipe"] })
  let output = ""
  const answer = new Promise<string>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${command} did not start:\n${output}`)), 15_000)
    const onData = (chunk: Buffer) => {
      output += chunk
      for (const line of output.split("\n")) {
        const value = ready(line.trim())
        if (value !== undefined) {
          clearTimeout(timer)
          resolve(value)
          return
        }
      }
    }
    child.stdout?.on("data", onData)
    child.stderr?.on("data", (chunk) => (output += chunk))
    child.once("exit", (code) => reject(new Error(`${command} ended (${code}):\n${output}`)))
  })
  return { child, answer }
}

describe("notifications and sounds in the application", () => {
  const root = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-notify-")))
  const project = join(root, "notify-project")
  const notes = join(root, "notifications.jsonl")
  const recording = join(root, "sink.raw")
  // The web process reaches PulseAudio at its usual place under the runtime folder.
  const home = join(root, "home")
  const pulseDir = join(home, "run", "pulse")
  const children: ChildProcess[] = []
  let app: RunningApp
  let busEnv: Record<string, string>

  beforeAll(async () => {
    mkdirSync(project, { recursive: true })
    mkdirSync(join(home, "run"), { recursive: true, mode: 0o700 })
    mkdirSync(pulseDir, { recursive: true })
    writeFileSync(join(project, "README.md"), "# notify\n")
    const recorder = join(root, "notification-recorder")
    execFileSync("sh", ["-c", `gcc -o "${recorder}" "${join(HERE, "support/notification-recorder.c")}" $(pkg-config --cflags --libs gio-2.0)`])

    const bus = startUntil("dbus-daemon", ["--session", "--nofork", "--print-address=1"], process.env, (line) =>
      line.startsWith("unix:") ? line : undefined,
    )
    children.push(bus.child)
    const address = await bus.answer
    const pulseServer = `unix:${join(pulseDir, "native")}`
    busEnv = { DBUS_SESSION_BUS_ADDRESS: address, PULSE_SERVER: pulseServer, PULSE_RUNTIME_PATH: pulseDir }
    const env = { ...process.env, ...busEnv }

    const service = startUntil(recorder, [notes, "body", "body-markup"], env, (line) => (line === "ready" ? line : undefined))
    children.push(service.child)
    await service.answer

    const pulse = spawn(
      "pulseaudio",
      ["-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes",
        "-L", `module-native-protocol-unix socket=${join(pulseDir, "native")} auth-anonymous=1`,
        "-L", "module-null-sink sink_name=larkspan_null",
        "-L", "module-always-sink"],
      { env: { ...env, HOME: root }, stdio: "ignore" },
    )
    children.push(pulse)
    for (let attempt = 0; attempt < 50 && !existsSync(join(pulseDir, "native")); attempt++)
      await new Promise((resolve) => setTimeout(resolve, 100))
    execFileSync("pactl", ["set-default-sink", "larkspan_null"], { env })
    // Raw samples: a WAV header would be written only when the recording ends.
    const parec = spawn("parec", ["-d", "larkspan_null.monitor", "--raw", "--format=s16le", "--rate=44100", "--channels=1", recording], {
      env,
      stdio: "ignore",
    })
    children.push(parec)

    app = await launchApp({ env: busEnv, home })
    await waitOnPage(app, "return !!document.querySelector('[data-component=app]')", 30_000)
    await serverCall(app, "GET", "/project/current", project)
  }, 90_000)

  afterAll(async () => {
    await app?.stop()
    for (const child of children.reverse()) child.kill("SIGTERM")
    rmSync(root, { recursive: true, force: true })
  })

  it("a quick turn plays the agent sound and raises one 'Response ready' notification", async () => {
    const session = await serverCall<{ id: string }>(app, "POST", "/session", project, { title: "Heard and seen" })
    // The project's store is loaded (as when its page was open), so the notification names the session.
    await app.session.execute("window.__LARKSPAN_SYNC__.watch(args[0])", project)
    await waitOnPage(app, "return window.__LARKSPAN_SYNC__.directory(args[0]).session.some((item) => item.id === args[1])", 15_000, project, session.id)
    // The person is working elsewhere: another window takes the keyboard focus.
    const elsewhere = spawn("xmessage", ["-title", "larkspan-elsewhere", "working elsewhere"], { stdio: "ignore" })
    children.push(elsewhere)
    execFileSync("xdotool", ["search", "--sync", "--name", "^larkspan-elsewhere$", "windowfocus"], { timeout: 10_000 })
    await waitOnPage(app, "return (await window.__PLATFORM__.window.getCurrent().isFocused()) === false", 10_000)
    // The recorder is running: half a second of the sink's monitor is on disk.
    const recorded = () => (existsSync(recording) ? statSync(recording).size : 0)
    for (let waited = 0; waited < 15_000 && recorded() < 44_100; waited += 100) await new Promise((r) => setTimeout(r, 100))
    expect(recorded()).toBeGreaterThanOrEqual(44_100)
    await serverCall(app, "POST", `/session/${session.id}/message`, project, { agent: "build", parts: [{ type: "text", text: "quick" }] })
    const read = () => (existsSync(notes) ? readFileSync(notes, "utf8").trim().split("\n").filter(Boolean) : [])
    for (let waited = 0; waited < 15_000 && read().length === 0; waited += 200) await new Promise((r) => setTimeout(r, 200))
    await new Promise((resolve) => setTimeout(resolve, 1_500))
    const lines = read().map((line) => JSON.parse(line) as { summary: string; body: string })
    expect(lines).toEqual([expect.objectContaining({ summary: "Response ready", body: "Heard and seen" })])
    await screenshot(app, "notification-turn-complete")

    // The sink's monitor heard the clip: its loudest sample is well above silence. On a busy machine
    // the media pipeline may start the clip seconds after the notification, so the recording is read
    // again until it has the clip or the wait runs out.
    const stats = () => execFileSync("sh", ["-c", `sox -t raw -r 44100 -e signed -b 16 -c 1 "${recording}" -n stat 2>&1`], { encoding: "utf8" })
    const loudest = (text: string) => Number(/Maximum amplitude:\s+([\d.-]+)/.exec(text)?.[1] ?? "0")
    let heard = stats()
    for (let waited = 0; waited < 20_000 && loudest(heard) <= 0.05; waited += 500) {
      await new Promise((resolve) => setTimeout(resolve, 500))
      heard = stats()
    }
    expect(loudest(heard), heard).toBeGreaterThan(0.05)
  }, 60_000)

  it("leaves no media players behind once a burst of finished turns has been heard", async () => {
    // Each finished turn plays the agent sound. In the web view every player holds a media
    // pipeline with threads of its own: hundreds of them once stalled the page's own loading.
    const web = findProcess("WebKitWebProcess", `HOME=${home}`)
    expect(web).toBeDefined()
    // A media pipeline starts with a thread that finds the stream's type.
    const pipelines = () =>
      readdirSync(`/proc/${web}/task`).filter((task) => {
        try {
          return readFileSync(`/proc/${web}/task/${task}/comm`, "utf8").startsWith("typefind")
        } catch {
          return false
        }
      }).length
    let most = 0
    const sampler = setInterval(() => (most = Math.max(most, pipelines())), 50)
    try {
      await app.session.execute("window.__LARKSPAN_SYNC__.watch(args[0])", project)
      const sessions = await Promise.all(
        Array.from({ length: 12 }, (_, index) =>
          serverCall<{ id: string }>(app, "POST", "/session", project, { title: `Burst ${index}` }),
        ),
      )
      await Promise.all(
        sessions.map((session) =>
          serverCall(app, "POST", `/session/${session.id}/message`, project, { agent: "build", parts: [{ type: "text", text: "quick" }] }),
        ),
      )
      await waitOnPage(
        app,
        `const store = window.__LARKSPAN_SYNC__.directory(args[0])
        return args[1].every((id) => (store.message[id] ?? []).length >= 2 && (store.session_status[id]?.type ?? "idle") === "idle")`,
        20_000,
        project,
        sessions.map((session) => session.id),
      )
      let left = pipelines()
      for (let waited = 0; waited < 15_000 && left > 0; waited += 250) {
        await new Promise((resolve) => setTimeout(resolve, 250))
        left = pipelines()
      }
      expect(most).toBeGreaterThan(0)
      expect(left).toBe(0)
    } finally {
      clearInterval(sampler)
    }
  }, 60_000)

  it("with auto-accept on, a turn that asks twice to edit ends with no request left open", async () => {
    const session = await serverCall<{ id: string }>(app, "POST", "/session", project, { title: "Accepted for me" })
    // Auto-accept is switched on for the session as its control would store it, read at the next start.
    await app.stop()
    // The web view's last writes of the store may land just after the process ends.
    await new Promise((resolve) => setTimeout(resolve, 2_000))
    const storeFile = join(appDataDir(home), "larkspan.global.dat")
    const stored = existsSync(storeFile) ? (JSON.parse(readFileSync(storeFile, "utf8")) as Record<string, string>) : {}
    const acceptKey = `${Buffer.from(project).toString("base64url")}/${session.id}`
    stored.permission = JSON.stringify({ autoAcceptEdits: { [acceptKey]: true } })
    writeFileSync(storeFile, JSON.stringify(stored))
    app = await launchApp({ env: { ...busEnv, FERNCAST_CONFIG_CONTENT: JSON.stringify({ permission: { edit: "ask" } }) }, home })
    // The contexts have read their records (the home page shows) and the event stream is open, so
    // the requests of the turn reach the Permission context.
    await waitOnPage(app, "return !!document.querySelector('[data-slot=home-greeting]')", 30_000)
    await waitOnPage(app, "return document.querySelector('[data-component=app]')?.dataset.connection === 'open'", 30_000)

    const turn = serverCall(app, "POST", `/session/${session.id}/message`, project, {
      agent: "build",
      parts: [{ type: "text", text: "quick permission 2" }],
    })
    await turn
    const pending = await serverCall<unknown[]>(app, "GET", "/permission", project)
    expect(pending).toEqual([])
    const messages = await serverCall<Array<{ parts: Array<{ type: string; tool?: string; state?: { status: string } }> }>>(
      app,
      "GET",
      `/session/${session.id}/message`,
      project,
    )
    const edits = messages.flatMap((message) => message.parts).filter((part) => part.type === "tool" && part.tool === "edit")
    expect(edits.map((part) => part.state?.status)).toEqual(["completed", "completed"])
  }, 90_000)
})
