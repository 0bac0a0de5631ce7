import { describe, expect, it } from "vitest"
import { workspaceStorage } from "../persist"
import { fakePlatform } from "../platform.fake"
import { promptAttachmentsTarget } from "../prompt/session"
import { dropSessionState, pruneSessionKeys } from "./prune"

const keys = (count: number) => Array.from({ length: count }, (_, index) => `k${index}`)

describe("pruneSessionKeys", () => {
  it.each([
    ["at the limit nothing is dropped", { viewKeys: keys(50), tabKeys: [], keep: "k0" }, {}, []],
    ["unused keys: the last that is not kept goes", { viewKeys: keys(51), tabKeys: [], keep: "k50" }, {}, ["k49"]],
    ["tab keys follow the view keys in the union", { viewKeys: keys(50), tabKeys: ["k3", "t"], keep: "k0" }, {}, ["t"]],
    ["a recently used key stays, the oldest use goes", { viewKeys: keys(51), tabKeys: [], keep: "k0" }, { k50: 9, k49: 8, k1: 1 }, ["k48"]],
    ["the kept key stays whatever its time", { viewKeys: keys(52), tabKeys: [], keep: "k51" }, { k50: 5 }, ["k48", "k49"]],
  ])("%s", (_name, input, used, expected) => {
    const lastUsed = (key: string) => (used as Record<string, number>)[key] ?? 0
    expect(pruneSessionKeys({ ...input, lastUsed })).toEqual(expected)
  })
})

describe("dropSessionState", () => {
  it.each([
    [
      "a session key",
      "ZW5j/ses_1",
      ["session:ses_1:prompt", "session:ses_1:terminal", "session:ses_1:file-view"],
      ["ZW5j/prompt/ses_1.v2", "ZW5j/terminal/ses_1.v1", "ZW5j/file/ses_1.v1"],
    ],
    [
      "a bare directory key",
      "ZW5j",
      ["workspace:prompt", "workspace:terminal", "workspace:file-view"],
      ["ZW5j/prompt.v2", "ZW5j/terminal.v1", "ZW5j/file.v1"],
    ],
  ])("removes the records of %s and nothing else", async (_name, key, records, legacy) => {
    const platform = fakePlatform()
    const workspace = platform.storage(workspaceStorage("ZW5j"))
    const others = ["session:ses_2:prompt", "session:ses_1:comments", "workspace:comments"]
    for (const name of [...records, ...others]) workspace.data.set(name, "{}")
    for (const name of [...legacy, "ZW5j/comments/ses_1.v1"]) platform.storage().data.set(name, "{}")

    const own = promptAttachmentsTarget("ZW5j", key.includes("/") ? "ses_1" : undefined)
    const attachments = platform.storage(own.storage)
    const otherAttachments = promptAttachmentsTarget("ZW5j", "ses_2").key
    for (const name of [own.key, otherAttachments]) attachments.data.set(name, "{}")

    await dropSessionState(key, platform)
    expect([...workspace.data.keys()].sort()).toEqual([...others].sort())
    expect([...platform.storage().data.keys()]).toEqual(["ZW5j/comments/ses_1.v1"])
    expect([...attachments.data.keys()]).toEqual([otherAttachments])
  })

  it("skips a key without a directory", async () => {
    const platform = fakePlatform()
    platform.storage().data.set("/prompt/ses_1.v2", "{}")
    await dropSessionState("/ses_1", platform)
    expect(platform.files.size).toBe(1)
    expect(platform.storage().data.size).toBe(1)
  })
})
