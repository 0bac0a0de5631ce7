// Signing in to a provider against the stand-in: OAuth by code and by approval in the browser,
// the providers that the configuration adds or disables, and edits that ask a number of times.

import { mkdtempSync, realpathSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterEach, describe, expect, it } from "vitest"
import { createFerncastClient, type ProviderList } from "../../web/src/sdk"
import { type Standin, startStandin } from "./standin"

let standin: Standin | undefined

afterEach(async () => {
  await standin?.dispose()
  standin = undefined
})

async function start(env: Record<string, string> = {}) {
  standin = await startStandin(env)
  return createFerncastClient({ baseUrl: standin.baseUrl, directory: "/tmp", fetch: standin.fetch })
}

/** The code that the stand-in's sign-in page shows. */
async function pageCode(url: string): Promise<string> {
  const page = await (await standin!.fetch(url)).text()
  return /<code id="code">([^<]+)<\/code>/.exec(page)![1]!
}

const connected = async (client: Awaited<ReturnType<typeof start>>) => ((await client.provider.list()).data as ProviderList).connected

describe("the stand-in's OAuth sign-in", () => {
  it("answers per method: a code page for 'code', refusing a wrong code with a message", async () => {
    const client = await start()
    const auth = await client.provider.oauth.authorize({ providerID: "quillmark", method: 1 })
    expect(auth.data).toMatchObject({ method: "code" })
    expect(auth.data!.url.startsWith(`${standin!.baseUrl}/__standin/oauth/quillmark`)).toBe(true)

    const wrong = await client.provider.oauth.callback({ providerID: "quillmark", method: 1, code: "NOPE" })
    expect(wrong.response?.status).toBe(400)
    expect(wrong.error).toMatchObject({ data: { message: "Invalid authorization code" } })

    const code = await pageCode(auth.data!.url)
    const right = await client.provider.oauth.callback({ providerID: "quillmark", method: 1, code })
    expect(right.data).toBe(true)

    const notOauth = await client.provider.oauth.authorize({ providerID: "quillmark", method: 0 })
    expect(notOauth.response?.status).toBe(400)
  })

  it("holds an 'auto' callback until the page's approve address is visited", async () => {
    const client = await start()
    const auth = await client.provider.oauth.authorize({ providerID: "lanternworks", method: 0 })
    expect(auth.data?.method).toBe("code")
    const device = await client.provider.oauth.authorize({ providerID: "quillmark", method: 2 })
    expect(device.data).toMatchObject({ method: "auto" })
    expect(device.data!.instructions).toMatch(/^Confirmation code: LARK-/)

    let settled = false
    const waiting = client.provider.oauth.callback({ providerID: "quillmark", method: 2 }).finally(() => (settled = true))
    await new Promise((resolve) => setTimeout(resolve, 300))
    expect(settled).toBe(false)
    const approve = new URL(device.data!.url)
    approve.pathname += "/approve"
    expect((await standin!.fetch(approve.toString())).status).toBe(200)
    expect((await waiting).data).toBe(true)
  })

  it("lists providers of the configuration and hides the disabled ones", async () => {
    const client = await start()
    await client.global.config.update({
      config: {
        disabled_providers: ["mockingbird"],
        provider: {
          "my-llm": {
            npm: "@ai-sdk/openai-compatible",
            name: "My LLM",
            options: { baseURL: "http://127.0.0.1:9/v1" },
            models: { small: { name: "Small" } },
          },
        },
      },
    })
    const list = (await client.provider.list()).data as ProviderList
    const ids = list.all.map((provider) => provider.id)
    expect(ids).toContain("my-llm")
    expect(ids).not.toContain("mockingbird")
    expect(list.all.find((provider) => provider.id === "my-llm")?.models.small?.name).toBe("Small")

    await client.global.config.update({ config: { disabled_providers: [] } })
    expect(((await client.provider.list()).data as ProviderList).all.map((provider) => provider.id)).toContain("mockingbird")
    expect(await connected(client)).toContain("quillmark")
  })
})

describe("the script word 'permission N'", () => {
  it("makes N edits that each ask, one after another", async () => {
    standin = await startStandin()
    const project = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-permission-")))
    try {
      const sdk = createFerncastClient({ baseUrl: standin.baseUrl, fetch: standin.fetch, directory: project, throwOnError: true })
      const { data: session } = await sdk.session.create({ title: "two asks" })
      const turn = sdk.session.prompt({ sessionID: session.id, agent: "build", parts: [{ type: "text", text: "quick permission 2" }] })
      const answered: string[] = []
      while (answered.length < 2) {
        const { data: pending } = await sdk.permission.list()
        const next = pending.find((request) => !answered.includes(request.id))
        if (next) {
          expect(next).toMatchObject({ sessionID: session.id, permission: "edit" })
          await sdk.permission.respond({ sessionID: session.id, permissionID: next.id, response: "once" })
          answered.push(next.id)
        } else await new Promise((resolve) => setTimeout(resolve, 50))
      }
      await turn
      const { data: messages } = await sdk.session.messages({ sessionID: session.id, limit: 100 })
      const edits = messages.flatMap((message) => message.parts).filter((part) => part.type === "tool" && (part as { tool?: string }).tool === "edit")
      expect(edits.map((part) => (part as { state: { status: string } }).state.status)).toEqual(["completed", "completed"])
    } finally {
      rmSync(project, { recursive: true, force: true })
    }
  })
})
