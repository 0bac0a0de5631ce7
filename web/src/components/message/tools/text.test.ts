import { describe, expect, it } from "vitest"
import { getDiagnostics } from "./diagnostics"
import { bashBody, editVersions, fenceFor, loadedFiles, patchFiles, readArgs, splitToolError, stripAnsi, todoItems, todoProgress } from "./text"
import { getToolInfo } from "./tool-info"

describe("splitToolError", () => {
  it.each([
    ["short reason: title and details", "Error: File not found: /a/x.txt", { title: "File not found", message: "/a/x.txt" }],
    ["details keep their own colons", "Error: Bad input: line 3: col 4", { title: "Bad input", message: "line 3: col 4" }],
    [
      "a reason of 30 characters or more stays whole",
      "Error: The command could not be started: denied",
      { message: "The command could not be started: denied" },
    ],
    ["exactly 30 characters is whole", `Error: ${"x".repeat(30)}: y`, { message: `${"x".repeat(30)}: y` }],
    ["only the first Error: goes", "Error: Wrapped: Error: inner", { title: "Wrapped", message: "Error: inner" }],
    ["no prefix", "Tool execution aborted", { title: "Tool execution aborted", message: "" }],
    ["empty first piece", ": nothing before", { message: ": nothing before" }],
  ])("%s", (_name, error, expected) => {
    expect(splitToolError(error)).toEqual(expected)
  })
})

describe("the bash body", () => {
  it.each([
    ["command only, without output", { command: "ls" }, {}, undefined, "```command\n$ ls\n```"],
    ["output after one blank line, colours removed", { command: "t" }, {}, "\u001b[32mPASS\u001b[0m ok", "```command\n$ t\n\nPASS ok\n```"],
    ["metadata fills a missing command and output", {}, { command: "m", output: "out" }, undefined, "```command\n$ m\n\nout\n```"],
    ["the part's output wins over the metadata's", { command: "c" }, { output: "old" }, "new", "```command\n$ c\n\nnew\n```"],
    ["nothing at all", {}, {}, undefined, "```command\n$ \n```"],
    ["a fence in the output cannot end the block", { command: "p" }, {}, "a\n```\nb", "````command\n$ p\n\na\n```\nb\n````"],
  ])("%s", (_name, input, metadata, output, expected) => {
    expect(bashBody(input, metadata, output)).toBe(expected)
  })

  it.each([
    ["", "```"],
    ["no ticks", "```"],
    ["`one`", "```"],
    ["```", "````"],
    ["a ````` b ``` c", "``````"],
  ])("fence for %j is %j", (body, fence) => {
    expect(fenceFor(body)).toBe(fence)
  })

  it("strips cursor, mode and title sequences as well as colours", () => {
    expect(stripAnsi("\u001b[2K\u001b[1Gdone\u001b]0;title\u0007 \u001b[?25hok")).toBe("done ok")
  })
})

describe("renderer rows", () => {
  it.each([
    [{ offset: 0, limit: 0 }, []],
    [{ offset: 10 }, ["offset=10"]],
    [{ offset: 10, limit: 40 }, ["offset=10", "limit=40"]],
    [{ offset: "10" }, []],
  ])("read labels of %j", (input, args) => {
    expect(readArgs(input)).toEqual(args)
  })

  it("keeps only the string entries of loaded and reads a non-list as none", () => {
    expect(loadedFiles({ loaded: ["/a/x", 7, null, "/a/y"] })).toEqual(["/a/x", "/a/y"])
    expect(loadedFiles({ loaded: "/a/x" })).toEqual([])
  })

  it.each([
    ["metadata first", { todos: [{ status: "completed" }] }, { todos: [{ status: "completed" }, { status: "pending" }] }, "1/2"],
    ["input when metadata has none", { todos: [{ status: "completed" }, {}, {}, { status: "completed" }, {}] }, {}, "2/5"],
    ["none", {}, { todos: "x" }, ""],
  ])("to-do progress: %s", (_name, input, metadata, progress) => {
    expect(todoProgress(todoItems(input, metadata))).toBe(progress)
  })

  it.each([
    [
      "the file diff wins",
      { filePath: "/a/x.ts", oldString: "o", newString: "n" },
      { filediff: { file: "x.ts", path: "/a/x.ts", before: "b", after: "a" } },
      { name: "x.ts", before: "b", after: "a" },
    ],
    ["strings of the input without a file diff", { filePath: "/a/x.ts", oldString: "o", newString: "n" }, {}, { name: "/a/x.ts", before: "o", after: "n" }],
    ["no path, no diff", { oldString: "o" }, {}, undefined],
  ])("edit versions: %s", (_name, input, metadata, expected) => {
    expect(editVersions(input, metadata)).toEqual(expected)
  })

  it("reads patch files with defaults and a non-list as none", () => {
    expect(patchFiles({ files: [{ type: "delete", relativePath: "a.md", deletions: 3 }, { type: "weird" }] })).toEqual([
      { type: "delete", relativePath: "a.md", filePath: "", before: "", after: "", additions: 0, deletions: 3 },
      { type: "update", relativePath: "", filePath: "", before: "", after: "", additions: 0, deletions: 0 },
    ])
    expect(patchFiles({ files: {} })).toEqual([])
  })
})

describe("getDiagnostics", () => {
  const entry = (severity: number, line: number, message: string) => ({
    severity,
    range: { start: { line, character: 2 } },
    message,
  })
  it.each([
    ["errors of the file only, first three", { "/a/x": [entry(1, 0, "a"), entry(2, 1, "w"), entry(1, 1, "b"), entry(1, 2, "c"), entry(1, 3, "d")] }, "/a/x", ["a", "b", "c"]],
    ["another file", { "/a/y": [entry(1, 0, "a")] }, "/a/x", []],
    ["no map", undefined, "/a/x", []],
    ["no path", { "/a/x": [entry(1, 0, "a")] }, undefined, []],
    ["entries that are not a list", { "/a/x": "oops" }, "/a/x", []],
  ])("%s", (_name, map, path, messages) => {
    expect(getDiagnostics(map, path).map((d) => d.message)).toEqual(messages)
  })
  it("keeps the zero-based position", () => {
    expect(getDiagnostics({ f: [entry(1, 4, "m")] }, "f")).toEqual([{ line: 4, character: 2, message: "m" }])
  })
})

describe("getToolInfo", () => {
  it.each([
    ["read", { filePath: "/a/src/x.ts" }, { icon: "glasses", title: "Reading", subtitle: "x.ts" }],
    ["list", { path: "/a/src/" }, { icon: "bullet-list", title: "Listing files", subtitle: "src" }],
    ["glob", { pattern: "*.ts" }, { icon: "magnifying-glass-menu", title: "Searching files", subtitle: "*.ts" }],
    ["grep", { pattern: "def" }, { icon: "magnifying-glass-menu", title: "Searching content", subtitle: "def" }],
    ["webfetch", { url: "https://x" }, { icon: "window-cursor", title: "Fetching webpage", subtitle: "https://x" }],
    ["task", { subagent_type: "explore", description: "Look" }, { icon: "task", title: "Explore Agent", subtitle: "Look" }],
    ["task", {}, { icon: "task", title: "Task Agent", subtitle: undefined }],
    ["bash", { description: "Lists" }, { icon: "console", title: "Executing terminal", subtitle: "Lists" }],
    ["edit", { filePath: "C:\\a\\x.ts" }, { icon: "code-lines", title: "Edit", subtitle: "x.ts" }],
    ["write", {}, { icon: "code-lines", title: "Write", subtitle: undefined }],
    ["apply_patch", { files: ["a"] }, { icon: "code-lines", title: "Applying changes", subtitle: "1 file" }],
    ["apply_patch", { files: ["a", "b"] }, { icon: "code-lines", title: "Applying changes", subtitle: "2 files" }],
    ["apply_patch", {}, { icon: "code-lines", title: "Applying changes", subtitle: undefined }],
    ["todowrite", {}, { icon: "checklist", title: "To-dos" }],
    ["todoread", {}, { icon: "checklist", title: "Reading to-dos" }],
    ["question", {}, { icon: "bubble-5", title: "Questions" }],
    ["docs_lookup", { query: "x" }, { icon: "mcp", title: "docs_lookup" }],
  ])("%s %j", (tool, input, info) => {
    expect(getToolInfo(tool, input)).toEqual(info)
  })
})
