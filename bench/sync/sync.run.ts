// The directory store on the hot path of a streaming turn, in Node: events through the reducer
// in 16 ms batches (each batch one Solid batch, with a memo that reads the turn's parts as the
// timeline would), and a long session's messages loaded page by page. Run:
//   npx vitest run -c bench/sync/vitest.config.ts

import { performance } from "node:perf_hooks"
import { batch, createMemo, createRoot } from "solid-js"
import { createStore } from "solid-js/store"
import { it } from "vitest"
import { applyDirectoryEvent, type DirectoryEffects } from "../../web/src/context/global-sync/reducer"
import { loadMessages } from "../../web/src/context/global-sync/messages"
import { type DirectoryStore, initialDirectoryStore } from "../../web/src/context/global-sync/types"
import type { FerncastClient, MessageWithParts, Part, ServerEvent } from "../../web/src/sdk"

const SESSION = "ses_bench"
const MESSAGE = "msg_bench"
const TEXT_UPDATES = 5_000
const TOOL_PARTS = 100
/** Events per 16 ms flush: a stream of about 6,000 events per second. */
const EVENTS_PER_BATCH = 100

const effects: DirectoryEffects = { refresh() {}, saveVcs() {}, reloadLsp() {}, touch() {}, now: () => Date.now() }

function percentile(sorted: number[], p: number): number {
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil((p / 100) * sorted.length) - 1))]!
}

/**
 * A turn: ten text parts growing a few words at a time, and tool parts pending → running →
 * completed. Each event is parsed from its JSON text, as it comes off the stream.
 */
function turnEvents(): ServerEvent[] {
  const events: ServerEvent[] = []
  const texts = Array.from({ length: 10 }, () => "")
  const toolEvery = Math.floor(TEXT_UPDATES / TOOL_PARTS)
  let tool = 0
  for (let index = 0; index < TEXT_UPDATES; index++) {
    const slot = Math.floor((index / TEXT_UPDATES) * texts.length)
    texts[slot] += `word${index} and some more `
    const part: Part = { id: `prt_t${slot}`, messageID: MESSAGE, sessionID: SESSION, type: "text", text: texts[slot]! }
    events.push({ type: "message.part.updated", properties: { part, delta: `word${index} ` } })
    if (index % toolEvery === 0 && tool < TOOL_PARTS) {
      const id = `prt_x${String(tool++).padStart(3, "0")}`
      const base = { id, messageID: MESSAGE, sessionID: SESSION, type: "tool" as const, callID: id, tool: "read" }
      const input = { filePath: `src/file${tool}.ts` }
      events.push({ type: "message.part.updated", properties: { part: { ...base, state: { status: "pending", input } } } })
      events.push({ type: "message.part.updated", properties: { part: { ...base, state: { status: "running", input, time: { start: 1 } } } } })
      const output = "line of file content\n".repeat(50)
      const completed = { status: "completed", input, output, title: input.filePath, metadata: {}, time: { start: 1, end: 2 } }
      events.push({ type: "message.part.updated", properties: { part: { ...base, state: completed } } })
    }
  }
  return events.map((event) => JSON.parse(JSON.stringify(event)) as ServerEvent)
}

/** Milliseconds of CPU this process used: unlike the clock, not inflated by other work on the machine. */
function cpuMs(): number {
  const usage = process.cpuUsage()
  return (usage.user + usage.system) / 1000
}

interface Round {
  wall: number
  cpu: number
  /** Wall time of each batch. */
  batches: number[]
  /** CPU time of each batch: what is left when the machine's other work is taken out. */
  batchesCpu: number[]
}

function streamRound(events: ServerEvent[]): Round {
  const batches: number[] = []
  const batchesCpu: number[] = []
  let wall = 0
  let cpu = 0
  createRoot((dispose) => {
    const [store, set] = createStore<DirectoryStore>(initialDirectoryStore())
    // What the timeline reads on every flush: the turn's parts and their text.
    const shown = createMemo(() => (store.part[MESSAGE] ?? []).reduce((sum, part) => sum + ("text" in part ? part.text.length : 1), 0))
    const startedCpu = cpuMs()
    const started = performance.now()
    for (let from = 0; from < events.length; from += EVENTS_PER_BATCH) {
      const slice = events.slice(from, from + EVENTS_PER_BATCH)
      const beforeCpu = cpuMs()
      const before = performance.now()
      batch(() => {
        for (const event of slice) applyDirectoryEvent(store, set, event, effects)
      })
      shown()
      batches.push(performance.now() - before)
      batchesCpu.push(cpuMs() - beforeCpu)
    }
    wall = performance.now() - started
    cpu = cpuMs() - startedCpu
    if (store.part[MESSAGE]!.length !== 10 + TOOL_PARTS) throw new Error("the turn did not reach the store")
    dispose()
  })
  return { wall, cpu, batches, batchesCpu }
}

it("streams a turn through the reducer", () => {
  const events = turnEvents()
  streamRound(events) // warms the code up
  const rounds = Array.from({ length: 5 }, () => streamRound(events)).sort((a, b) => a.wall - b.wall)
  const median = rounds[2]!
  const all = rounds.flatMap((round) => round.batches).sort((a, b) => a - b)
  const allCpu = rounds.flatMap((round) => round.batchesCpu).sort((a, b) => a - b)
  const rate = (ms: number) => Math.round(events.length / (ms / 1000)).toLocaleString("en")
  console.log(
    `reducer: ${events.length} events (${TEXT_UPDATES} growing text, ${TOOL_PARTS} tool parts × 3 states) in batches of ${EVENTS_PER_BATCH}, median of 5 rounds: ` +
      `${rate(median.wall)} events/s (${rate(median.cpu)} per CPU second); ` +
      `batches over all rounds: median ${percentile(all, 50).toFixed(2)} ms, p99 ${percentile(all, 99).toFixed(2)} ms, max ${all.at(-1)!.toFixed(2)} ms, ` +
      `${all.filter((ms) => ms > 8).length} of ${all.length} over 8 ms; ` +
      `in CPU time p99 ${percentile(allCpu, 99).toFixed(2)} ms, max ${allCpu.at(-1)!.toFixed(2)} ms, ${allCpu.filter((ms) => ms > 8).length} over 8 ms`,
  )
})

it("loads 10,000 messages in pages of 400", async () => {
  const COUNT = 10_000
  const all: MessageWithParts[] = Array.from({ length: COUNT }, (_, index) => {
    const id = `msg_${String(index).padStart(6, "0")}`
    return {
      info: { id, sessionID: SESSION, role: index % 2 ? "assistant" : "user", time: { created: index } } as MessageWithParts["info"],
      parts: [
        { id: `prt_${id}_a`, messageID: id, sessionID: SESSION, type: "text", text: `message ${index} `.repeat(8) },
        { id: `prt_${id}_b`, messageID: id, sessionID: SESSION, type: "step-start" },
      ],
    }
  })
  // The server's answer: the newest `limit` messages, oldest first, parsed from JSON text as
  // the client would. The texts are made beforehand; parsing is counted with the loads.
  const texts = new Map<number, string>()
  for (let limit = 400; limit <= COUNT; limit += 400) texts.set(limit, JSON.stringify(all.slice(-limit)))
  let parseTime = 0
  const client = {
    session: {
      messages: async ({ limit }: { limit?: number }) => {
        const before = performance.now()
        const data = JSON.parse(texts.get(limit ?? COUNT)!) as MessageWithParts[]
        parseTime += performance.now() - before
        return { data }
      },
    },
  } as unknown as FerncastClient<true>

  await createRoot(async (dispose) => {
    const [store, set] = createStore<DirectoryStore>(initialDirectoryStore())
    let applyTime = 0
    let loads = 0
    const startedCpu = cpuMs()
    const started = performance.now()
    for (let limit = 400; ; limit += 400) {
      const before = performance.now()
      const loaded = await loadMessages({ client, store, set, sessionID: SESSION, limit })
      applyTime += performance.now() - before
      loads++
      if (loaded.complete || limit >= COUNT) break
    }
    const total = performance.now() - started
    const cpu = cpuMs() - startedCpu
    if (store.message[SESSION]!.length !== COUNT) throw new Error("not every message was loaded")
    console.log(
      `messages: ${COUNT.toLocaleString("en")} messages (2 parts each) in ${loads} loads of 400 more each: ${total.toFixed(0)} ms (${cpu.toFixed(0)} ms of CPU), ` +
        `of which parsing the answers ${parseTime.toFixed(0)} ms and writing them to the store ${(applyTime - parseTime).toFixed(0)} ms ` +
        `(target under 1,000 ms)`,
    )
    dispose()
  })
})
