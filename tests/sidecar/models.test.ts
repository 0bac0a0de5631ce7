// The stand-in's providers, configuration and tool servers read through the application's own
// model rules and client: what the model selector offers, which model a directory falls back to,
// and switching tool servers.

import { DateTime } from "luxon"
import { afterEach, describe, expect, it } from "vitest"
import { normalizeProviderList } from "../../web/src/context/global-sync/providers"
import { defaultModel } from "../../web/src/context/local/logic"
import { isVisible, latestSet, type ModelKey, offeredProviders } from "../../web/src/context/models/logic"
import { mentionableAgents } from "../../web/src/components/prompt/mentions"
import { slashBadge, slashEntries } from "../../web/src/components/prompt/slash"
import { type Agent, type Command, createFerncastClient, errorMessage, type ApiError, type Config, type ProviderList } from "../../web/src/sdk"
import { type Standin, startStandin } from "./standin"

let standin: Standin | undefined

afterEach(async () => {
  await standin?.dispose()
  standin = undefined
})

async function start(env: Record<string, string> = {}) {
  standin = await startStandin(env)
  const client = createFerncastClient({ baseUrl: standin.baseUrl, directory: "/tmp", fetch: standin.fetch, throwOnError: true })
  return client
}

const quill = (modelID: string): ModelKey => ({ providerID: "quillmark", modelID })

describe("the stand-in's catalogue under the model rules", () => {
  it("shows the newest of each recent family and undated models, and hides older and stale ones", async () => {
    const client = await start()
    const offered = offeredProviders(normalizeProviderList((await client.provider.list()).data as ProviderList))
    expect(offered.all.map((provider) => provider.id)).toEqual(["quillmark"])
    const latest = latestSet(offered.connected, DateTime.now())
    const find = (key: ModelKey) => offered.connected[0]!.models[key.modelID]
    const visible = Object.fromEntries(
      ["quill-standard", "quill-standard-0", "quill-classic", "quill-mini", "quill-large"].map((id) => [id, isVisible(quill(id), [], latest, find)]),
    )
    expect(visible).toEqual({
      "quill-standard": true,
      "quill-standard-0": false,
      "quill-classic": false,
      "quill-mini": true,
      "quill-large": true,
    })
  })

  it("falls back past a configured model of a provider that is not connected", async () => {
    const client = await start({ FERNCAST_CONFIG_CONTENT: JSON.stringify({ model: "stubcloud/stub-pro" }) })
    const config = (await client.config.get()).data as Config
    expect(config.model).toBe("stubcloud/stub-pro")
    const offered = offeredProviders(normalizeProviderList((await client.provider.list()).data as ProviderList))
    const providers = { all: offered.all, connected: offered.connected, default: offered.default }
    expect(defaultModel({ configured: config.model, recent: [quill("gone"), quill("quill-fast")], providers })).toEqual(quill("quill-fast"))
    expect(defaultModel({ configured: config.model, recent: [], providers })).toEqual(quill("quill-standard"))
  })
})

describe("the stand-in's tool servers", () => {
  it("reports the configured servers and switches them", async () => {
    const client = await start()
    expect((await client.mcp.status()).data).toEqual({
      "web-search": { status: "disabled" },
      "workspace-files": { status: "connected" },
    })
    await client.mcp.connect({ name: "web-search" })
    await client.mcp.disconnect({ name: "workspace-files" })
    expect((await client.mcp.status()).data).toEqual({
      "web-search": { status: "connected" },
      "workspace-files": { status: "disabled" },
    })
  })

  it("answers a failed server and an unknown one with a message", async () => {
    const client = await start({
      FERNCAST_CONFIG_CONTENT: JSON.stringify({ mcp: { broken: { type: "local", command: ["nope"], error: "spawn nope ENOENT" } } }),
    })
    expect((await client.mcp.status()).data?.broken).toEqual({ status: "failed", error: "spawn nope ENOENT" })
    const failure = await client.mcp.connect({ name: "broken" }).catch((error: ApiError) => error)
    expect(errorMessage(failure as ApiError)).toContain("spawn nope ENOENT")
    const unknown = await client.mcp.connect({ name: "missing" }).catch((error: ApiError) => error)
    expect(errorMessage(unknown as ApiError)).toContain("No tool server named missing")
  })
})

describe("the stand-in's agents and commands in the prompt's popovers", () => {
  it("offers only visible sub-agents for '@', and badges skill and tool-server commands for '/'", async () => {
    const client = await start()
    const agents: Agent[] = (await client.app.agents()).data
    expect(mentionableAgents(agents).map((entry) => entry.display)).toEqual(["general", "explore"])
    expect(agents.some((agent) => agent.hidden)).toBe(true)

    const commands: Command[] = (await client.command.list()).data
    const badges = Object.fromEntries(slashEntries(commands, []).map((entry) => [entry.trigger, slashBadge(entry) ?? null]))
    expect(badges).toMatchObject({ review: null, changelog: "skill", issues: "mcp" })
  })
})
