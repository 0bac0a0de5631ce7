// Long sessions in the real application: a session of 60 turns opens at its bottom with its newest
// turns and fills in the older ones without moving what is on screen; Ctrl+ArrowUp steps back
// through the prompts and names each in the address hash; undo takes the last prompt back, redo
// gives it back, and a prompt sent after an undo shows as the newest turn; sharing copies the link.

import { mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { launchApp, type RunningApp, screenshot, waitOnPage } from "./harness"
import { type PageServer, pageRequest } from "./page-server"
import { KEY, press, typeText } from "./input"

const TURNS = 60

let app: RunningApp
let url: string
let password: string
let directory: string
let sessionID: string

const server = (): PageServer => ({ url, password, directory })
const request = <T>(method: string, path: string, body?: unknown) => pageRequest<T>(app, server(), method, path, body)

/** Runs a command from the palette, as a person would: its keys, the title, Enter. */
async function runFromPalette(title: string) {
  await press(app, "p", KEY.control, KEY.shift)
  // The palette's code loads on its first opening, which takes a while on a busy two-core machine.
  await waitOnPage(app, "return document.querySelector('[data-component=dialog] input') !== null", 30_000)
  await typeText(app, title)
  await waitOnPage(
    app,
    `const active = document.querySelector('[data-component=dialog] [data-slot=list-item][data-active]')
    return active?.textContent?.includes(args[0]) ?? false`,
    10_000,
    title,
  )
  await press(app, KEY.enter)
  await waitOnPage(app, "return document.querySelector('[data-component=dialog]') === null", 10_000)
}

const userMessages = () =>
  app.session.execute<string[]>(
    `const store = window.__LARKSPAN_SYNC__.directory(args[0])
    return (store.message[args[1]] ?? []).filter((m) => m.role === "user").map((m) => m.id)`,
    directory,
    sessionID,
  )
const renderedIds = () =>
  app.session.execute<string[]>(`return [...document.querySelectorAll("[data-message-id]")].map((e) => e.dataset.messageId)`)
const revertPoint = () =>
  app.session.execute<string | null>(
    `const store = window.__LARKSPAN_SYNC__.directory(args[0])
    return store.session.find((s) => s.id === args[1])?.revert?.messageID ?? null`,
    directory,
    sessionID,
  )

beforeAll(async () => {
  app = await launchApp()
  ;({ url, password } = await waitOnPage<{ url: string; password: string }>(
    app,
    `const main = document.querySelector('[data-component=app]')
    if (main?.dataset.connection !== "open") return null
    return { url: main.dataset.server, password: window.__FERNCAST__.serverPassword }`,
  ))
  directory = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-navigation-")))
  writeFileSync(join(directory, "README.md"), "# Navigation\n")
  await app.session.execute("window.__LARKSPAN_SYNC__.watch(args[0])", directory)
  await waitOnPage(app, `return window.__LARKSPAN_SYNC__.directory(args[0]).status === "complete"`, 20_000, directory)
  sessionID = (await request<{ id: string }>("POST", "/session", { title: "Sixty turns" })).id
  // The prompt operation answers when its turn has ended.
  for (let n = 1; n <= TURNS; n++) await request("POST", `/session/${sessionID}/message`, { parts: [{ type: "text", text: `quick turn ${n}` }] })
}, 180_000)

afterAll(async () => {
  await app?.stop()
  if (directory) rmSync(directory, { recursive: true, force: true })
})

describe("a long session in the application", () => {
  it("opens at the bottom with its newest turns and fills in the rest without moving", async () => {
    // Sample every frame from before the page opens: turns drawn, distance from the bottom, and
    // where the newest turn sits in the column. Read in a task after each frame, so that what is
    // read is what the frame painted; a sample whose content changed between the frame and the
    // read (a backfill step or a late render ran in between) shows no painted state and is left out.
    await app.session.execute(`
      window.__navigation = { samples: [], stop: false }
      const content = () => {
        const scroller = document.querySelector("[data-slot=message-timeline-scroll]")
        return scroller ? document.querySelectorAll("[data-message-id]").length + ":" + scroller.scrollHeight : ""
      }
      const read = (painted) => {
        const scroller = document.querySelector("[data-slot=message-timeline-scroll]")
        const turns = document.querySelectorAll("[data-message-id]")
        const last = turns[turns.length - 1]
        if (scroller && last && content() === painted) {
          window.__navigation.samples.push({
            turns: turns.length,
            distance: scroller.scrollHeight - scroller.clientHeight - scroller.scrollTop,
            top: last.getBoundingClientRect().top - scroller.getBoundingClientRect().top,
          })
        }
      }
      const sample = () => {
        const painted = content()
        const drawn = document.querySelectorAll("[data-message-id]").length
        if (drawn && window.__navigation.first === undefined) window.__navigation.first = drawn
        setTimeout(() => read(painted))
        if (!window.__navigation.stop) requestAnimationFrame(sample)
      }
      requestAnimationFrame(sample)
      history.pushState(null, "", args[0])
      window.dispatchEvent(new PopStateEvent("popstate"))`, `/${Buffer.from(directory).toString("base64url")}/session/${sessionID}`)
    await waitOnPage(app, `return document.querySelectorAll("[data-message-id]").length === args[0]`, 30_000, TURNS)
    await new Promise((resolve) => setTimeout(resolve, 500))
    const { samples, first: firstPainted } = await app.session.execute<{
      samples: Array<{ turns: number; distance: number; top: number }>
      first: number
    }>("window.__navigation.stop = true; return window.__navigation")
    await screenshot(app, "navigation-sixty-turns")

    // The first frame with turns draws the newest 20 at most.
    expect(firstPainted).toBeLessThanOrEqual(20)
    expect(samples.at(-1)!.turns).toBe(TURNS)
    // Once the newest turn was laid out at the bottom, it stayed exactly there while the older ones came.
    const settled = samples.filter((s) => s.distance < 2)
    expect(settled.length).toBeGreaterThan(0)
    const first = samples.indexOf(settled[0]!)
    const tops = samples.slice(first).map((s) => Math.round(s.top))
    expect(Math.max(...tops) - Math.min(...tops)).toBe(0)
    expect(samples.slice(first).every((s) => s.distance < 2)).toBe(true)
  }, 60_000)

  it("steps back through the prompts with Ctrl+ArrowUp, naming each in the address hash", async () => {
    const users = await userMessages()
    expect(users).toHaveLength(TURNS)
    const entries = await app.session.execute<number>("return history.length")
    const seen: string[] = []
    for (let step = 0; step < 3; step++) {
      await press(app, KEY.up, KEY.control)
      await new Promise((resolve) => setTimeout(resolve, 300))
      seen.push(await app.session.execute<string>("return location.hash"))
    }
    await screenshot(app, "navigation-stepped-back")
    const named = seen.filter((hash) => hash.startsWith("#message-")).map((hash) => hash.slice("#message-".length))
    expect(named.length).toBeGreaterThanOrEqual(2)
    const indexes = named.map((id) => users.indexOf(id))
    expect(indexes.every((index) => index >= 0)).toBe(true)
    for (let i = 1; i < indexes.length; i++) expect(indexes[i]).toBe(indexes[i - 1]! - 1)
    expect(await app.session.execute<number>("return history.length")).toBe(entries)
    // The named turn sits at the top of the column.
    const offset = await app.session.execute<number>(
      `const scroller = document.querySelector("[data-slot=message-timeline-scroll]").getBoundingClientRect().top
      return document.getElementById("message-" + args[0]).getBoundingClientRect().top - scroller`,
      named.at(-1),
    )
    expect(Math.abs(offset)).toBeLessThanOrEqual(2)
  }, 60_000)

  it("undoes the last prompt from the palette, redoes it, and shows a prompt sent after an undo", async () => {
    const users = await userMessages()
    const last = users.at(-1)!
    await runFromPalette("Undo")
    await waitOnPage(app, `return document.querySelector('[data-message-id="' + args[0] + '"]') === null`, 10_000, last)
    expect(await revertPoint()).toBe(last)
    await screenshot(app, "navigation-undone")

    await runFromPalette("Redo")
    await waitOnPage(app, `return document.querySelector('[data-message-id="' + args[0] + '"]') !== null`, 10_000, last)
    expect(await revertPoint()).toBeNull()

    // Undo, then send another prompt: the hidden turn goes, the new one shows as the newest.
    await runFromPalette("Undo")
    await waitOnPage(app, `return document.querySelector('[data-message-id="' + args[0] + '"]') === null`, 10_000, last)
    await request("POST", `/session/${sessionID}/message`, { parts: [{ type: "text", text: "quick after the undo" }] })
    await waitOnPage(
      app,
      `const ids = [...document.querySelectorAll("[data-message-id]")].map((e) => e.dataset.messageId)
      const store = window.__LARKSPAN_SYNC__.directory(args[0])
      const newest = (store.message[args[1]] ?? []).filter((m) => m.role === "user").at(-1)
      return ids.length === args[2] && ids.at(-1) === newest?.id && newest.id !== args[3]`,
      20_000,
      directory,
      sessionID,
      TURNS,
      last,
    )
    expect(await revertPoint()).toBeNull()
    expect(await renderedIds()).not.toContain(last)
    await screenshot(app, "navigation-resent")
  }, 90_000)

  it("shares the session: a toast says so and the clipboard holds the link", async () => {
    await runFromPalette("Share session")
    await waitOnPage(app, `return document.body.textContent.includes("Session shared")`, 10_000)
    await screenshot(app, "navigation-shared")
    const link = await waitOnPage<string>(
      app,
      `const store = window.__LARKSPAN_SYNC__.directory(args[0])
      return store.session.find((s) => s.id === args[1])?.share?.url ?? null`,
      10_000,
      directory,
      sessionID,
    )
    // A real paste into a scratch field reads what the system clipboard holds.
    await app.session.execute(`
      const field = document.createElement("textarea")
      field.id = "paste-probe"
      document.body.appendChild(field)
      field.focus()`)
    await press(app, "v", KEY.control)
    const pasted = await waitOnPage<string>(app, `return document.getElementById("paste-probe").value || null`, 5_000)
    await app.session.execute(`document.getElementById("paste-probe").remove()`)
    expect(pasted).toBe(link)
  }, 60_000)
})
