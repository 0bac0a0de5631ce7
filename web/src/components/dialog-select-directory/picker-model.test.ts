import { describe, expect, it } from "vitest"
import { candidates, cleanInput, type DirectoryEntry, displayPath, normalizePath, rowOf, scopeOf } from "./picker-model"

describe("typed text", () => {
  it.each([
    ["  /work/app  ", "/work/app"],
    ["/work\nsecond line", "/work"],
    ["/wo\u0007rk\u007f", "/work"],
  ])("cleans %j", (input, cleaned) => expect(cleanInput(input)).toBe(cleaned))

  it.each([
    ["C:\\Users\\", "C:/Users"],
    ["C:", "C:/"],
    ["C:\\", "C:/"],
    ["//srv//share/", "//srv/share"],
    ["///srv", "/srv"],
    ["/work//app/", "/work/app"],
    ["/", "/"],
  ])("normalises %j", (input, path) => expect(normalizePath(input)).toBe(path))

  it.each([
    ["", { directory: "/base", path: "" }],
    ["~", { directory: "/home/me", path: "" }],
    ["~/pro", { directory: "/home/me", path: "pro" }],
    ["C:\\Users\\", { directory: "C:/", path: "Users/" }],
    ["//srv/share", { directory: "//", path: "srv/share" }],
    ["/work/app", { directory: "/", path: "work/app" }],
    ["../", { directory: "/base", path: "../" }],
    ["src", { directory: "/base", path: "src" }],
  ])("scopes %j", (input, scope) => expect(scopeOf(input, "/base", "/home/me")).toEqual(scope))
})

describe("candidates", () => {
  const tree: Record<string, string[]> = {
    "/": ["work", "home"],
    "/home/me": ["projects", "notes"],
    "/work": ["app", "apple", "docs"],
    "/work/app": ["src", "test"],
    "C:/": ["Users", "Windows"],
    "C:/Users": ["me", "Public"],
  }
  const entries = (directory: string): DirectoryEntry[] =>
    (tree[directory] ?? []).map((name) => ({ name, absolute: directory === "/" || directory.endsWith("/") ? `${directory}${name}` : `${directory}/${name}` }))
  const searches: Array<[string, string]> = []
  const deps = {
    dirs: async (directory: string) => entries(directory),
    search: async (directory: string, query: string) => {
      searches.push([directory, query])
      return ["src", "lib/src"]
    },
  }
  const list = (input: string, base = "/work/app") => candidates(input, base, "/home/me", deps)

  it("lists the home directory itself first for ~", async () => {
    expect(await list("~")).toEqual(["/home/me", "/home/me/projects", "/home/me/notes"])
  })

  it("matches in the home directory for ~/pro", async () => {
    expect(await list("~/pro")).toEqual(["/home/me/projects"])
  })

  it("asks the server's search for a bare word", async () => {
    expect(await list("src")).toEqual(["/work/app/src", "/work/app/lib/src"])
    expect(searches).toContainEqual(["/work/app", "src"])
  })

  it("walks an absolute path and adds the folders inside an exact match", async () => {
    const found = await list("/work/app")
    expect(found.slice(0, 2)).toEqual(["/work/app", "/work/apple"])
    expect(found).toContain("/work/app/src")
    expect(found).toContain("/work/app/test")
  })

  it("reads a Windows path with backslashes as forward slashes", async () => {
    expect(await list("C:\\Users\\")).toEqual(["C:/Users/me", "C:/Users/Public"])
  })

  it("goes up with ../", async () => {
    expect(await list("../")).toEqual(["/work/app", "/work/apple", "/work/docs"])
  })

  it("finds nothing when a step matches no folder", async () => {
    expect(await list("/nothing/here")).toEqual([])
  })
})

describe("rows", () => {
  it("match the absolute path, the tilde form and the folder's name", () => {
    expect(rowOf("/home/me/projects", "/home/me").search.split("\n")).toEqual([
      "/home/me/projects",
      "/home/me/projects/",
      "~/projects",
      "~/projects/",
      "projects",
    ])
    expect(rowOf("/home/me", "/home/me").search.split("\n")).toContain("~")
  })

  it("show absolute paths only while an absolute path is typed", () => {
    expect(displayPath("/home/me/projects", "pro", "/home/me")).toBe("~/projects")
    expect(displayPath("/home/me/projects", "/home", "/home/me")).toBe("/home/me/projects")
    expect(displayPath("/srv/x", "x", "/home/me")).toBe("/srv/x")
  })
})
