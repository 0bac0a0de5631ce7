import { describe, expect, it } from "vitest"
import type { Agent } from "../../sdk/types"
import { mentionableAgents, mentionKey, mentionResults, splitMentionPath } from "./mentions"

const agent = (name: string, extra: Partial<Agent> = {}): Agent => ({ name, mode: "subagent", ...extra })
const keys = (query: string, sources: Parameters<typeof mentionResults>[1]) => mentionResults(query, sources).map(mentionKey)
const paths = (count: number, prefix = "src/found-") => Array.from({ length: count }, (_, index) => `${prefix}${index}.ts`)

describe("the '@' entries", () => {
  const agents = mentionableAgents([
    agent("general"),
    agent("explore"),
    agent("review", { mode: "all" }),
    agent("build", { mode: "primary" }),
    agent("secret", { hidden: true }),
  ])

  it.each([
    {
      name: "three agents and two open files leave room for five found paths",
      query: "",
      recent: ["a.ts", "b.ts"],
      found: paths(8),
      expected: ["agent:general", "agent:explore", "agent:review", "file:a.ts", "file:b.ts", ...paths(5).map((path) => `file:${path}`)],
    },
    {
      name: "an open file the search also found is listed once, as recent",
      query: "",
      recent: ["src/found-1.ts"],
      found: paths(3),
      expected: ["agent:general", "agent:explore", "agent:review", "file:src/found-1.ts", "file:src/found-0.ts", "file:src/found-2.ts"],
    },
    {
      name: "a failed search keeps the agents and recent files that match",
      query: "rev",
      recent: ["notes/review.md", "other.ts"],
      found: [],
      expected: ["agent:review", "file:notes/review.md"],
    },
    {
      name: "folders come back from the search as they are",
      query: "src",
      recent: [],
      found: ["src/", "src/a.ts", "src/"],
      expected: ["file:src/", "file:src/a.ts"],
    },
  ])("$name", ({ query, recent, found, expected }) => {
    expect(keys(query, { agents, recent, found })).toEqual(expected)
  })

  it("leaves hidden and primary agents out", () => {
    expect(agents.map(mentionKey)).toEqual(["agent:general", "agent:explore", "agent:review"])
  })

  it("marks open files recent and found ones not", () => {
    const entries = mentionResults("", { agents: [], recent: ["a.ts"], found: ["b.ts"] })
    expect(entries.map((entry) => entry.type === "file" && entry.recent)).toEqual([true, false])
  })

  it.each([
    ["src/app/main.ts", { dir: "src/app/", name: "main.ts" }],
    ["main.ts", { dir: "", name: "main.ts" }],
    ["src/app/", { dir: "", name: "src/app/" }],
  ])("splits %s into its directory and name", (path, expected) => {
    expect(splitMentionPath(path)).toEqual(expected)
  })
})
