import { describe, expect, expectTypeOf, it } from "vitest"
import { callOperation, createFerncastClient, errorMessage, type ClientOptions, type FetchLike } from "./client"
import { operations, type OperationSpec } from "./operations"
import type { Session } from "./types"

// A fake fetch that records every request and answers from a queue (default: 200 with {}).
interface Recorded {
  url: string
  method: string
  headers: Record<string, string>
  body: string | undefined
}

function fakeFetch(answers: Array<Response | Error> = []) {
  const requests: Recorded[] = []
  const fetch: FetchLike = async (url, init) => {
    const headers: Record<string, string> = {}
    new Headers(init?.headers).forEach((value, name) => (headers[name] = value))
    requests.push({
      url,
      method: init?.method ?? "GET",
      headers,
      body: typeof init?.body === "string" ? init.body : undefined,
    })
    const answer = answers.shift() ?? json({})
    if (answer instanceof Error) throw answer
    return answer
  }
  return { fetch, requests }
}

function json(value: unknown, status = 200, type = "application/json"): Response {
  return new Response(JSON.stringify(value), { status, headers: { "Content-Type": type } })
}

const BASE = "http://127.0.0.1:4096"
const ZOE = "/home/zoë/项目"
const ZOE_ENCODED = "%2Fhome%2Fzo%C3%AB%2F%E9%A1%B9%E7%9B%AE"

// A spec outside the server's table, for the query forms that no operation's types allow.
const LISTS: OperationSpec = { method: "GET", path: "/probe/{id}", query: ["tags", "filter", "flag", "when"] }

interface Case {
  name: string
  /** Client options besides `baseUrl` and `fetch`. */
  client?: Omit<ClientOptions<boolean>, "baseUrl" | "fetch">
  /** The call: an operation name or a spec of its own, and the argument object. */
  op: keyof typeof operations | OperationSpec
  args?: Record<string, unknown>
  /** What the server answers. */
  answer?: Response | Error
  /** Expected request. */
  url?: string
  method?: string
  headers?: Record<string, string>
  noHeaders?: string[]
  body?: unknown
  /** Expected outcome: the resolved value's `data` or `error`, or the rejection. */
  data?: unknown
  error?: unknown
  rejects?: unknown
}

// One table of cases for the request and response rules.
const cases: Case[] = [
  {
    name: "non-ASCII directory: percent-encoded in the header and in the query",
    client: { directory: ZOE },
    op: "session.list",
    args: { directory: ZOE, roots: true, limit: 55 },
    method: "GET",
    url: `${BASE}/session?directory=${ZOE_ENCODED}&roots=true&limit=55`,
    headers: { "x-ferncast-directory": ZOE_ENCODED },
  },
  {
    name: "ASCII directory: unchanged in the header, encoded in the query",
    client: { directory: "C:\\Users\\me\\my project" },
    op: "path.get",
    args: { directory: "C:\\Users\\me\\my project" },
    url: `${BASE}/path?directory=C%3A%5CUsers%5Cme%5Cmy%20project`,
    headers: { "x-ferncast-directory": "C:\\Users\\me\\my project" },
  },
  {
    name: "client without a directory sends no directory header",
    op: "global.health",
    url: `${BASE}/global/health`,
    noHeaders: ["x-ferncast-directory", "content-type"],
  },
  {
    name: "path parameter holding '/' is sent as %2F",
    op: "session.get",
    args: { sessionID: "ses/1 2" },
    url: `${BASE}/session/ses%2F1%202`,
  },
  {
    name: "several path parameters, each encoded",
    op: "part.delete",
    args: { sessionID: "s/1", messageID: "m?2", partID: "p#3", directory: "/d" },
    method: "DELETE",
    url: `${BASE}/session/s%2F1/message/m%3F2/part/p%233?directory=%2Fd`,
  },
  {
    name: "query list: one pair per element; object: name[member]; null and absent left out",
    op: LISTS,
    args: { id: "x", tags: ["a b", "ü", null], filter: { kind: "file", depth: 2, skip: null }, flag: false, when: null },
    url: `${BASE}/probe/x?tags=a%20b&tags=%C3%BC&filter[kind]=file&filter[depth]=2&flag=false`,
  },
  {
    name: "null and absent query values are dropped, zero and false are kept",
    op: "session.list",
    args: { directory: null, search: undefined, start: 0, roots: false },
    url: `${BASE}/session?roots=false&start=0`,
  },
  {
    name: "named body members become a JSON object; query and path arguments stay out of it",
    op: "session.prompt",
    args: {
      sessionID: "ses_1",
      directory: "/p",
      messageID: "msg_1",
      agent: "build",
      model: { providerID: "quillmark", modelID: "m1" },
      variant: undefined,
      parts: [{ id: "prt_1", type: "text", text: "héllo" }],
    },
    method: "POST",
    url: `${BASE}/session/ses_1/message?directory=%2Fp`,
    headers: { "content-type": "application/json" },
    body: {
      messageID: "msg_1",
      agent: "build",
      model: { providerID: "quillmark", modelID: "m1" },
      parts: [{ id: "prt_1", type: "text", text: "héllo" }],
    },
  },
  {
    name: "a whole-value argument is the entire body",
    op: "worktree.remove",
    args: { directory: "/proj", worktreeRemoveInput: { directory: "/proj-wt" } },
    method: "DELETE",
    url: `${BASE}/experimental/worktree?directory=%2Fproj`,
    body: { directory: "/proj-wt" },
  },
  {
    name: "no body members given: no body and no Content-Type",
    op: "session.create",
    args: { directory: "/p" },
    method: "POST",
    noHeaders: ["content-type"],
    body: undefined,
  },
  {
    name: "operation without a body drops a Content-Type given by the client",
    client: { headers: { "Content-Type": "application/json", "X-Extra": "1" } },
    op: "session.abort",
    args: { sessionID: "s" },
    noHeaders: ["content-type"],
    headers: { "x-extra": "1" },
    body: undefined,
  },
  {
    name: "integers too large for a double go as decimal text",
    op: "app.log",
    args: { service: "ui", level: "info", message: "m", extra: { big: 2n ** 64n } },
    body: { service: "ui", level: "info", message: "m", extra: { big: "18446744073709551616" } },
  },
  {
    name: "per-call headers are added",
    op: "vcs.get",
    args: { headers: { "x-trace": "t1" } },
    headers: { "x-trace": "t1" },
  },
  // Responses
  {
    name: "JSON answer is parsed",
    op: "global.health",
    answer: json({ healthy: true, version: "1.1.53" }),
    data: { healthy: true, version: "1.1.53" },
  },
  {
    name: "a type ending in +json is JSON",
    op: "global.health",
    answer: json({ healthy: true }, 200, "application/problem+json; charset=utf-8"),
    data: { healthy: true },
  },
  { name: "status 204 reads as {}", op: "session.abort", args: { sessionID: "s" }, answer: new Response(null, { status: 204 }), data: {} },
  {
    name: "empty JSON body reads as {}",
    op: "session.abort",
    args: { sessionID: "s" },
    answer: new Response("", { status: 200, headers: { "Content-Type": "application/json" } }),
    data: {},
  },
  {
    name: "Content-Length 0 reads as {}",
    op: "instance.dispose",
    answer: new Response("", { status: 200, headers: { "Content-Type": "application/json", "Content-Length": "0" } }),
    data: {},
  },
  {
    name: "text/* answers are text",
    op: "path.get",
    answer: new Response("plain words", { status: 200, headers: { "Content-Type": "text/plain; charset=utf-8" } }),
    data: "plain words",
  },
  {
    name: "other application/* answers are raw bytes",
    op: "path.get",
    answer: new Response(new Uint8Array([1, 2, 255]), { status: 200, headers: { "Content-Type": "application/octet-stream" } }),
    data: new Uint8Array([1, 2, 255]),
  },
  {
    name: "failure with a non-JSON body: the text is the error value",
    op: "session.get",
    args: { sessionID: "s" },
    answer: new Response("upstream exploded", { status: 502, headers: { "Content-Type": "text/plain" } }),
    error: "upstream exploded",
  },
  {
    name: "failure with a JSON body: the parsed body is the error value",
    op: "session.get",
    args: { sessionID: "s" },
    answer: json({ name: "NotFoundError", data: { message: "Session not found" } }, 404),
    error: { name: "NotFoundError", data: { message: "Session not found" } },
  },
  {
    name: "throwOnError client rejects with the parsed error body",
    client: { throwOnError: true },
    op: "session.get",
    args: { sessionID: "s" },
    answer: json({ data: { message: "nope" } }, 400),
    rejects: { data: { message: "nope" } },
  },
  {
    name: "throwOnError client rejects with the text of a non-JSON error",
    client: { throwOnError: true },
    op: "session.get",
    args: { sessionID: "s" },
    answer: new Response("Bad Gateway", { status: 502 }),
    rejects: "Bad Gateway",
  },
  {
    name: "per-call throwOnError overrides the client's",
    op: "session.get",
    args: { sessionID: "s", throwOnError: true },
    answer: new Response("no", { status: 500 }),
    rejects: "no",
  },
  {
    name: "per-call throwOnError false on a throwing client resolves to {error}",
    client: { throwOnError: true },
    op: "session.get",
    args: { sessionID: "s", throwOnError: false },
    answer: new Response("no", { status: 500 }),
    error: "no",
  },
  {
    name: "network failure without throwOnError resolves to {error}",
    op: "global.health",
    answer: new TypeError("Failed to fetch"),
    error: new TypeError("Failed to fetch"),
  },
  {
    name: "network failure with throwOnError rejects with the network error",
    client: { throwOnError: true },
    op: "global.health",
    answer: new TypeError("Failed to fetch"),
    rejects: new TypeError("Failed to fetch"),
  },
]

describe("FerncastClient encoding", () => {
  it.each(cases.map((c) => [c.name, c] as const))("%s", async (_, c) => {
    const { fetch, requests } = fakeFetch(c.answer ? [c.answer] : [])
    const options: ClientOptions<boolean> = { baseUrl: `${BASE}/`, fetch, ...c.client }
    const spec: OperationSpec = typeof c.op === "string" ? operations[c.op] : c.op
    const outcome = callOperation(spec, { ...c.args }, options)

    if (c.rejects !== undefined) {
      await expect(outcome).rejects.toEqual(c.rejects)
    } else {
      const result = (await outcome) as { data: unknown; error: unknown }
      if ("data" in c) expect(result).toMatchObject({ data: c.data, error: undefined })
      if ("error" in c) expect(result).toMatchObject({ data: undefined, error: c.error })
      if (!("data" in c) && !("error" in c)) expect(result.error).toBeUndefined()
    }

    expect(requests).toHaveLength(1)
    const request = requests[0]!
    if (c.url !== undefined) expect(request.url).toBe(c.url)
    if (c.method !== undefined) expect(request.method).toBe(c.method)
    for (const [name, value] of Object.entries(c.headers ?? {})) expect(request.headers[name]).toBe(value)
    for (const name of c.noHeaders ?? []) expect(request.headers).not.toHaveProperty(name)
    if ("body" in c) {
      expect(request.body === undefined ? undefined : JSON.parse(request.body)).toEqual(c.body)
      if (c.body !== undefined) expect(request.headers["content-type"]).toBe("application/json")
    }
  })
})

describe("createFerncastClient", () => {
  it("has one function per operation under its group", () => {
    const client = createFerncastClient({ baseUrl: BASE, fetch: fakeFetch().fetch })
    for (const name of Object.keys(operations)) {
      const fn = name.split(".").reduce<unknown>((node, key) => (node as Record<string, unknown>)[key], client)
      expect(typeof fn, name).toBe("function")
    }
  })

  it("a per-directory client names its directory on every request", async () => {
    const { fetch, requests } = fakeFetch()
    const client = createFerncastClient({ baseUrl: BASE, fetch, directory: ZOE, throwOnError: true })
    await client.session.list({ directory: ZOE })
    await client.global.health()
    await client.session.abort({ sessionID: "s" })
    expect(requests.map((r) => r.headers["x-ferncast-directory"])).toEqual([ZOE_ENCODED, ZOE_ENCODED, ZOE_ENCODED])
  })

  it("sends through the fetch given at creation, with the client's signal", async () => {
    const seen: Array<AbortSignal | null | undefined> = []
    const controller = new AbortController()
    const client = createFerncastClient({
      baseUrl: BASE,
      signal: controller.signal,
      fetch: async (_url, init) => {
        seen.push(init?.signal)
        return json([])
      },
    })
    const result = await client.session.list()
    expect(result.data).toEqual([])
    expect(seen).toEqual([controller.signal])
  })

  it("answers {data} and {error} without throwOnError", async () => {
    const { fetch } = fakeFetch([json([{ id: "ses_1", title: "t", time: { created: 1, updated: 2 } }]), new Response("x", { status: 500 })])
    const client = createFerncastClient({ baseUrl: BASE, fetch })
    const ok = await client.session.list({ roots: true })
    expect(ok.error).toBeUndefined()
    expect(ok.data?.[0]?.id).toBe("ses_1")
    const failed = await client.session.get({ sessionID: "ses_1" })
    expect(failed).toMatchObject({ data: undefined, error: "x" })
  })

  it("types answers by operation and by throwOnError", async () => {
    const session = { id: "ses_1", title: "t", time: { created: 1, updated: 1 } }
    const strict = createFerncastClient({ baseUrl: BASE, fetch: fakeFetch([json(session)]).fetch, throwOnError: true })
    const strictResult = await strict.session.get({ sessionID: "ses_1" })
    expectTypeOf(strictResult.data).toEqualTypeOf<Session>()
    expect(strictResult.data).toEqual(session)

    const loose = createFerncastClient({ baseUrl: BASE, fetch: fakeFetch([json(session), json(session)]).fetch })
    const looseResult = await loose.session.get({ sessionID: "ses_1" })
    expectTypeOf(looseResult.data).toEqualTypeOf<Session | undefined>()
    if (looseResult.error === undefined) expectTypeOf(looseResult.data).toEqualTypeOf<Session>()
    const overridden = await loose.session.get({ sessionID: "ses_1", throwOnError: true })
    expectTypeOf(overridden.data).toEqualTypeOf<Session>()
    // Operations whose parameters are all optional take no argument at all.
    expectTypeOf(loose.global.config.get).toBeCallableWith()
    // @ts-expect-error sessionID is required
    void (() => loose.session.get({}))
  })

  it("errorMessage reads data.message, then an error's message, then the fallback", () => {
    expect(errorMessage({ data: { message: "from data" } })).toBe("from data")
    expect(errorMessage(new Error("from error"))).toBe("from error")
    expect(errorMessage("text", "Request failed")).toBe("Request failed")
    expect(errorMessage({})).toBe("Request failed")
  })
})
