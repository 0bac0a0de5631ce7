// The prompt's "@" popover over a large project, in the real application against the stand-in:
// a generated project of 20,000 files in 2,000 folders; "@" and eight characters typed at ten keys
// a second, 20 rounds; per key, the time until the character is painted and until the popover
// shows that query's entries, with the file search's round trip from the page and the stand-in's
// own search time beside them. Then text typed beside a draft holding 20 MiB of attachments, while
// the store files are watched for any write that carries attachment data. Run:
//   LARKSPAN_BIN_DIR=build/bin xvfb-run -a npx vitest run -c bench/prompt-mention/vitest.config.ts
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, realpathSync, rmSync, statSync, writeFileSync } from "node:fs"
import { loadavg, tmpdir } from "node:os"
import { join } from "node:path"
import { it } from "vitest"
import type { Session } from "../../web/src/sdk"
import { appDataDir, larkspanBinary, launchApp, type RunningApp, waitOnPage } from "../../tests/e2e/harness"
import { findElement, KEY, press } from "../../tests/e2e/input"
import { pageResponse } from "../../tests/e2e/page-server"
import { pngOfSize } from "../../tests/e2e/support/png"
import { INSTALL_MENTION_TIMING, type MentionBench, mentionFigures, percentile, summary } from "./measure"

const ROUNDS = Number(process.env.LARKSPAN_MENTION_ROUNDS ?? 20)
const KEY_GAP_MS = 100
const EDITOR = "[data-component=prompt-input]"
const POPOVER = "[data-component=prompt-popover]"
const MIB = 1024 * 1024

const TOPICS = ["router", "parser", "render", "storage", "network", "session", "history", "palette", "terminal", "markdown"]
const FILES = ["index", "types", "parser", "render", "store", "client", "schema", "hooks", "utils", "config"]

/** 40 packages of 50 modules each: 2,000 folders of ten files. */
function makeProject(project: string) {
  for (let pkg = 0; pkg < 40; pkg++) {
    for (let module = 0; module < 50; module++) {
      const folder = join(project, "packages", `pkg-${String(pkg).padStart(2, "0")}`, `${TOPICS[module % 10]}-${module}`)
      mkdirSync(folder, { recursive: true })
      for (const file of FILES) writeFileSync(join(folder, `${file}.ts`), "export {}\n")
    }
  }
}

/** The round's eight characters: a module's topic, its number and a file name, as a person abbreviates. */
function queryFor(round: number): string {
  const module = (round % 10) + 10 * ((round * 3) % 5)
  return `${TOPICS[module % 10]!.slice(0, 3)}${module}${FILES[round % 10]}`.slice(0, 8)
}

/** Types `text` as key actions `KEY_GAP_MS` apart, in one action sequence. */
async function typeAtPace(app: RunningApp, text: string) {
  const actions = [...text].flatMap((value, index) => [
    ...(index > 0 ? [{ type: "pause", duration: KEY_GAP_MS }] : []),
    { type: "keyDown", value },
    { type: "keyUp", value },
  ])
  await app.session.command("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] })
  await app.session.command("DELETE", "/actions")
}

async function clearEditor(app: RunningApp) {
  await press(app, "a", KEY.control)
  await press(app, KEY.backspace)
  await waitOnPage(app, `return document.querySelector(args[0])?.innerText.trim() === "" && !document.querySelector(args[1])`, 10_000, EDITOR, POPOVER)
}

const takeBench = (app: RunningApp) =>
  app.session.execute<MentionBench>(
    `const bench = window.__mentionBench
    const copy = { keys: bench.keys, searches: bench.searches.map(({ paths, ...rest }) => rest), idle: bench.idle }
    Object.assign(bench, { keys: [], searches: [], idle: [], next: [] })
    return copy`,
  )

interface StoreWrite {
  file: string
  bytes: number
  attachment: boolean
}

/**
 * Polls the store files (every `*.dat` under the application's data folder) and notes each new
 * version: its size and whether it holds attachment data (a PNG's base64 signature).
 */
function watchStores(folder: string) {
  const seen = new Map<string, string>()
  const writes: StoreWrite[] = []
  const files = (dir: string): string[] =>
    existsSync(dir)
      ? readdirSync(dir, { withFileTypes: true }).flatMap((entry) =>
          entry.isDirectory() ? files(join(dir, entry.name)) : entry.name.endsWith(".dat") ? [join(dir, entry.name)] : [],
        )
      : []
  const poll = (record: boolean) => {
    for (const file of files(folder)) {
      let stamp: string
      try {
        const stat = statSync(file)
        stamp = `${stat.ino}:${stat.mtimeMs}:${stat.size}`
      } catch {
        continue
      }
      if (seen.get(file) === stamp) continue
      seen.set(file, stamp)
      if (!record) continue
      const text = readFileSync(file, "latin1")
      writes.push({ file, bytes: text.length, attachment: text.includes("iVBORw0KGgo") })
    }
  }
  poll(false)
  const timer = setInterval(() => poll(true), 20)
  return {
    stop() {
      clearInterval(timer)
      poll(true)
      return writes
    },
  }
}

it("'@' over 20,000 files and typing beside 20 MiB of attachments, in the application", async () => {
  if (!existsSync(larkspanBinary)) return console.log(`the application is not built (${larkspanBinary}); skipped`)
  const load = [loadavg()[0]!]
  const root = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-bench-mention-")))
  const project = join(root, "project")
  const home = join(root, "home")
  mkdirSync(home)
  makeProject(project)
  const app = await launchApp({ home, env: { LARKSPAN_STANDIN_CHUNK_MS: "1" } })
  try {
    const server = await waitOnPage<{ url: string; password: string }>(
      app,
      `const main = document.querySelector("[data-component=app]")
      if (main?.dataset.connection !== "open") return null
      return { url: main.dataset.server, password: window.__FERNCAST__.serverPassword }`,
      60_000,
    )
    const request = <T>(method: string, path: string, body?: unknown) =>
      pageResponse<T>(app, { ...server, directory: project }, method, path, body)
    const segment = Buffer.from(project).toString("base64url")
    const open = async (session: string) => {
      await app.session.execute(`history.pushState(null, "", args[0]); window.dispatchEvent(new PopStateEvent("popstate"))`, `/${segment}/session/${session}`)
      await waitOnPage(app, `return !!document.querySelector(args[0])`, 30_000, EDITOR)
      await app.session.command("POST", `/element/${await findElement(app, EDITOR)}/click`, {})
      await waitOnPage(app, `return document.activeElement?.matches(args[0])`, 5_000, EDITOR)
    }

    // "@" and eight characters a round.
    await open((await request<Session>("POST", "/session", {})).body.id)
    await app.session.execute(INSTALL_MENTION_TIMING, EDITOR, POPOVER)
    const queries: string[] = []
    for (let round = 0; round < ROUNDS; round++) {
      const query = queryFor(round)
      queries.push(query)
      await app.session.execute(`window.__mentionBench.next = args[0]`, Array.from({ length: 9 }, (_, length) => query.slice(0, length)))
      await typeAtPace(app, `@${query}`)
      await waitOnPage(app, `return window.__mentionBench.keys.at(-1)?.shown != null`, 3_000).catch(() => undefined)
      await clearEditor(app)
    }
    const typed = await takeBench(app)
    const mention = mentionFigures(typed)
    // The round's last key: the query a person waits for.
    const finals = typed.keys.filter((key) => key.query != null && queries.includes(key.query))
    const finalShown = finals.flatMap((key) => (key.shown == null ? [] : [key.shown - key.down]))

    // The stand-in's own search time for the same queries, from here, without the page.
    const direct: number[] = []
    for (const query of queries) {
      for (const length of [1, 4, 8]) {
        const started = performance.now()
        const response = await fetch(`${server.url}/find/file?query=${encodeURIComponent(query.slice(0, length))}&dirs=true`, {
          headers: { Authorization: `Basic ${Buffer.from(`ferncast:${server.password}`).toString("base64")}`, "x-ferncast-directory": project },
        })
        await response.json()
        direct.push(performance.now() - started)
      }
    }

    // Typing beside a draft of four 5 MiB images (20 MiB, the most a prompt may hold).
    await open((await request<Session>("POST", "/session", {})).body.id)
    const images = join(root, "images")
    mkdirSync(images)
    for (let index = 0; index < 4; index++) {
      const path = join(images, `large-${index}.png`)
      writeFileSync(path, pngOfSize(5 * MIB - 64 * 1024, index * 40))
      const input = await findElement(app, "[data-slot=prompt-file-input]")
      await app.session.command("POST", `/element/${input}/value`, { text: path, value: [...path] })
      await waitOnPage(app, `return document.querySelectorAll("[data-slot=prompt-attachment]").length === args[0]`, 30_000, index + 1)
    }
    const attached = await app.session.execute<number>(`return document.querySelectorAll("[data-slot=prompt-attachment]").length`)
    // The attachment list changed: its write may land now, before the typing starts.
    await new Promise((resolve) => setTimeout(resolve, 2_000))
    await app.session.command("POST", `/element/${await findElement(app, EDITOR)}/click`, {})
    const stores = watchStores(appDataDir(home))
    for (let round = 0; round < ROUNDS; round++) {
      await typeAtPace(app, "beside it ")
      // A pause as a person makes between words: the draft is saved now.
      await new Promise((resolve) => setTimeout(resolve, 500))
    }
    await new Promise((resolve) => setTimeout(resolve, 1_500))
    const writes = stores.stop()
    const beside = mentionFigures(await takeBench(app))
    load.push(loadavg()[0]!)

    const carrying = writes.filter((write) => write.attachment)
    const sum = (values: number[]) => values.reduce((total, value) => total + value, 0)
    console.log(`load average ${load.map((value) => value.toFixed(1)).join(" at the start, ")} at the end, on 8 cores`)
    console.log(`project: 20,000 files in 2,000 folders; ${ROUNDS} rounds of "@" and eight characters at ${1000 / KEY_GAP_MS} keys a second`)
    console.log(summary("character painted", mention.painted, 16))
    console.log(summary("popover showing that query's entries", mention.shown, 100) + `; ${mention.neverShown} keys never shown (their search superseded by the next key's)`)
    console.log(summary("the same for each round's last key", finalShown, 100) + `; ${finals.length - finalShown.length} of ${finals.length} never shown`)
    console.log(`file searches started: ${typed.searches.length} for ${typed.keys.length} keys, ${typed.searches.filter((search) => search.end == null).length} of them aborted or unanswered`)
    console.log(summary("file search round trip from the page", mention.trips))
    console.log(summary("the stand-in's search, called directly", direct))
    console.log(summary("an animation frame while typing", mention.idle))
    console.log(`beside ${attached} attachments (20 MiB):`)
    console.log(summary("character painted", beside.painted, 16))
    console.log(
      `store writes while typing: ${writes.length} (${(sum(writes.map((write) => write.bytes)) / MIB).toFixed(2)} MiB), ` +
        `${carrying.length} of them carrying attachment data (${(sum(carrying.map((write) => write.bytes)) / MIB).toFixed(1)} MiB; target none)`,
    )
    console.log(`p95 ratio, character painted beside the attachments / without: ${(percentile(beside.painted, 95) / percentile(mention.painted, 95)).toFixed(2)}`)
  } finally {
    await app.stop()
    rmSync(root, { recursive: true, force: true })
  }
})
