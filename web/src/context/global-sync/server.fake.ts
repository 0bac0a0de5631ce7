// A fake agent server for the sync tests: answers by method and path, counts calls, and lets a
// test hold an answer back to play it late.

import { createFerncastClient, type FerncastClient } from "../../sdk"

type Answer = unknown | Response | (() => unknown | Response | Promise<unknown | Response>)

export interface FakeServer {
  /** The server as a fetch: what a `Platform` double hands its callers. */
  fetch(input: string, init?: RequestInit): Promise<Response>
  client(directory?: string): FerncastClient<true>
  /** Sets the answer of "METHOD /path" (the query is ignored). */
  on(route: string, answer: Answer): void
  /** Calls of "METHOD /path" so far, with their query. */
  calls(route: string): URLSearchParams[]
  /** Holds the next answer of a route back until `release` is called. */
  hold(route: string): { release: () => void }
}

export const BASE_URL = "http://127.0.0.1:4096"

export function json(body: unknown, status = 200): Response {
  return new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } })
}

export function fakeServer(answers: Record<string, Answer> = {}): FakeServer {
  const routes = new Map<string, Answer>(Object.entries(answers))
  const seen = new Map<string, URLSearchParams[]>()
  const held = new Map<string, Promise<void>>()

  const fetch = async (input: string, init?: RequestInit) => {
    const url = new URL(input)
    const route = `${init?.method ?? "GET"} ${url.pathname}`
    seen.set(route, [...(seen.get(route) ?? []), url.searchParams])
    const gate = held.get(route)
    if (gate) {
      held.delete(route)
      await gate
    }
    let answer = routes.get(route)
    if (typeof answer === "function") answer = await (answer as () => unknown)()
    if (answer instanceof Response) return answer
    if (answer instanceof Error) throw answer
    if (answer === undefined) return json({ name: "NotFound", data: { message: `No route ${route}` } }, 404)
    return json(answer)
  }

  return {
    fetch,
    client: (directory) => createFerncastClient({ baseUrl: BASE_URL, directory, fetch, throwOnError: true }),
    on: (route, answer) => void routes.set(route, answer),
    calls: (route) => seen.get(route) ?? [],
    hold(route) {
      let release!: () => void
      held.set(route, new Promise<void>((resolve) => (release = resolve)))
      return { release }
    },
  }
}

/** The answers of a healthy server with one project and nothing in it. */
export function healthyServer(directory = "/work/app"): Record<string, Answer> {
  return {
    "GET /global/health": { healthy: true },
    "GET /path": { state: "/s", config: "/c", worktree: directory, directory, home: "/home/u" },
    "GET /global/config": {},
    "GET /project": [{ id: "p1", worktree: directory }],
    "GET /provider": { all: [], connected: [], default: {} },
    "GET /provider/auth": {},
    "GET /project/current": { id: "p1", worktree: directory },
    "GET /agent": [{ name: "build", mode: "primary" }],
    "GET /config": {},
    "GET /command": [],
    "GET /session/status": {},
    "GET /session": [],
    "GET /mcp": {},
    "GET /lsp": [],
    "GET /vcs": { branch: "main" },
    "GET /permission": [],
    "GET /question": [],
  }
}
