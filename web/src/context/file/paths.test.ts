import { describe, expect, it } from "vitest"
import { createPathHelpers, encodeFilePath, unquoteGitPath } from "./paths"

const app = createPathHelpers(() => "/work/app")

describe("path helpers", () => {
  it.each([
    ["an address with query and fragment", "file:///work/app/src/a%20b.ts?line=3#x", "src/a b.ts"],
    ["an absolute path", "/work/app/src/index.ts", "src/index.ts"],
    ["the directory itself", "/work/app", ""],
    ["a relative path with ./", "./src/x.ts", "src/x.ts"],
    ["one leading slash", "/README.md", "README.md"],
    ["a sibling directory sharing the prefix", "/work/app2/x.ts", "work/app2/x.ts"],
    ["a plain path with # and %", "notes#1.md", "notes#1.md"],
    ["a plain path with an escape-like name", "a%20b.txt", "a%20b.txt"],
    ["an undecodable address", "file:///work/app/100%.txt", "100%.txt"],
    ["a quoted path with the octal bytes of é", '"src/caf\\303\\251.ts"', "src/café.ts"],
  ])("normalize: %s", (_name, input, expected) => {
    expect(app.normalize(input)).toBe(expected)
  })

  it("makes tab ids that lead back to the same path", () => {
    expect(app.tab("file:///work/app/src/a%20b.ts?line=3#x")).toBe("file://src/a%20b.ts")
    expect(app.tab("notes#1.md")).toBe("file://notes%231.md")
    for (const path of ["src/a b.ts", "notes#1.md", "a%20b.txt", "x?y.md", "dir/ü.ts"]) {
      expect(app.pathFromTab(app.tab(path))).toBe(path)
    }
    expect(app.pathFromTab("review")).toBeUndefined()
    expect(app.normalizeDir("/work/app/src//")).toBe("src")
  })

  it("encodes a drive letter and backslashes", () => {
    expect(createPathHelpers(() => "/elsewhere").tab("C:\\work\\a.ts")).toBe("file:///C%3A/work/a.ts")
    expect(encodeFilePath("a b/c#d.ts")).toBe("a%20b/c%23d.ts")
  })

  it.each([
    ["unquoted text", "plain\\n", "plain\\n"],
    ["named escapes", '"a\\tb\\nc\\"d\\\\e"', 'a\tb\nc"d\\e'],
    ["a trailing backslash", '"end\\"', "end\\"],
    ["an unknown escape", '"\\q"', "q"],
    ["a one-digit octal escape", '"x\\7"', "x\u0007"],
    ["wide characters inside quotes", '"日本"', "日本"],
  ])("unquoteGitPath: %s", (_name, input, expected) => {
    expect(unquoteGitPath(input)).toBe(expected)
  })
})
