// Taking prompts back and resending: a prompt sent to a session with a revert point first drops
// the hidden messages (announced one by one) and clears the revert point, so the new turn shows.

import { execFileSync } from "node:child_process"
import { mkdtempSync, realpathSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { type QueuedEvent, startGlobalEventStream } from "../../web/src/context/global-events"
import { createFerncastClient } from "../../web/src/sdk"
import { sleep, type Standin, startStandin } from "./standin"

let standin: Standin
let project: string
let stream: { stop(): void; done: Promise<void> } | undefined

beforeAll(async () => {
  standin = await startStandin()
  project = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-revert-")))
  execFileSync("git", ["init", "-q"], { cwd: project })
})
afterAll(async () => {
  stream?.stop()
  await stream?.done
  await standin?.dispose()
  if (project) rmSync(project, { recursive: true, force: true })
})

async function until(check: () => boolean, what: string) {
  const deadline = Date.now() + 10_000
  while (!check()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`)
    await sleep(20)
  }
}

describe("a prompt after a revert point", () => {
  it("drops the hidden messages, clears the revert point and shows the new turn", async () => {
    const events: QueuedEvent[] = []
    stream = startGlobalEventStream({ url: standin.baseUrl, fetch: standin.fetch, emit: (batch) => events.push(...batch) })
    const sdk = createFerncastClient({ baseUrl: standin.baseUrl, fetch: standin.fetch, directory: project, throwOnError: true })
    const { data: session } = await sdk.session.create({ title: "revert" })
    const send = (text: string) => sdk.session.prompt({ sessionID: session.id, agent: "build", parts: [{ type: "text", text }] })
    for (const text of ["quick A", "quick B", "quick C"]) await send(text)
    const before = (await sdk.session.messages({ sessionID: session.id })).data
    const users = before.filter((message) => message.info.role === "user").map((message) => message.info.id)
    expect(users).toHaveLength(3)

    // Take back B and C: the server only marks the point, the messages stay (hidden).
    const { data: reverted } = await sdk.session.revert({ sessionID: session.id, messageID: users[1]! })
    expect(reverted.revert?.messageID).toBe(users[1])
    expect((await sdk.session.messages({ sessionID: session.id })).data).toHaveLength(before.length)

    events.length = 0
    await send("quick B again")
    const hidden = before.filter((message) => message.info.id >= users[1]!).map((message) => message.info.id)
    const removed = () =>
      events.filter((item) => item.payload.type === "message.removed").map((item) => item.payload.properties.messageID)
    await until(() => removed().length === hidden.length, "the hidden messages to be removed")
    expect(removed().sort()).toEqual(hidden.sort())
    // The revert's own announcement may still arrive after the list was emptied; the last one counts.
    const updates = events.filter(
      (item) => item.payload.type === "session.updated" && (item.payload.properties.info as { id: string }).id === session.id,
    )
    expect(updates.length).toBeGreaterThan(0)
    expect((updates.at(-1)!.payload.properties.info as { revert?: unknown }).revert).toBeUndefined()

    const after = (await sdk.session.messages({ sessionID: session.id })).data
    const texts = after
      .filter((message) => message.info.role === "user")
      .map((message) => (message.parts.find((part) => part.type === "text") as { text: string }).text)
    expect(texts).toEqual(["quick A", "quick B again"])
    expect((await sdk.session.get({ sessionID: session.id })).data.revert).toBeUndefined()
  })
})
