import { beforeEach, describe, expect, it } from "vitest"
import { handoff, HANDOFF_LIMIT, sessionHandoff, setSessionHandoff, setTerminalHandoff, terminalHandoff } from "./handoff"

beforeEach(() => {
  handoff.session.clear()
  handoff.terminal.clear()
})

describe("the handoff cache", () => {
  it("drops the key written longest ago when the 41st distinct key is written", () => {
    for (let index = 1; index <= HANDOFF_LIMIT; index++) setSessionHandoff(`dir/s${index}`, { prompt: `p${index}` })
    // Writing an old key again makes it the newest, so the next one out is s2.
    setSessionHandoff("dir/s1", { prompt: "again" })
    setSessionHandoff("dir/s41", { prompt: "p41" })
    expect(handoff.session.size).toBe(40)
    expect(handoff.session.has("dir/s2")).toBe(false)
    expect(sessionHandoff("dir/s1").prompt).toBe("again")
    expect(sessionHandoff("dir/s41").prompt).toBe("p41")
  })

  it("merges a patch into the session entry and reads a missing one as empty", () => {
    expect(sessionHandoff("dir/none")).toEqual({ prompt: "", files: {} })
    setSessionHandoff("dir/a", { prompt: "fix the bug" })
    setSessionHandoff("dir/a", { files: { "src/a.ts": { start: 3, end: 4 } } })
    expect(sessionHandoff("dir/a")).toEqual({ prompt: "fix the bug", files: { "src/a.ts": { start: 3, end: 4 } } })
  })

  it("keeps terminal labels per directory key", () => {
    expect(terminalHandoff("dir")).toEqual([])
    setTerminalHandoff("dir", ["Terminal 1", "build"])
    expect(terminalHandoff("dir")).toEqual(["Terminal 1", "build"])
  })
})
