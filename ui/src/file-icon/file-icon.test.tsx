import { readFileSync } from "node:fs"
import { cleanup, render } from "@solidjs/testing-library"
import { afterEach, describe, expect, it } from "vitest"
import { GENERATED } from "../../../tools/vite-generated"
import { fileIconSprite } from "../../../tools/file-icon-sprite"
import { chooseIconName, FILE_ICONS, FileIcon, openVariant, spriteIconNames } from "."

afterEach(cleanup)

describe("chooseIconName", () => {
  it.each([
    ["src", "directory", true, "FolderSrcOpen"],
    ["src", "directory", false, "FolderSrc"],
    ["project/tests/", "directory", false, "FolderTest"],
    ["github", "directory", false, "FolderGithub"],
    ["tests", "directory", true, "FolderTestOpen"],
    ["C:\\work\\Unknown", "directory", false, "Folder"],
    ["nothing-here", "directory", true, "FolderOpen"],
    ["package.json", "file", false, "Nodejs"],
    ["web/README.md", "file", false, "Readme"],
    ["app.test.ts", "file", false, "TestTs"],
    ["index.d.ts", "file", false, "TypescriptDef"],
    ["Main.TSX", "file", false, "React_ts"],
    ["bundle.js.map", "file", false, "JavascriptMap"],
    ["Dockerfile", "file", false, "Docker"],
    ["notes.xyz", "file", false, "Document"],
    [".env", "file", false, "Tune"],
    ["archive.tar.gz", "file", false, "Zip"],
    ["trailing.", "file", false, "Document"],
  ] as const)("%s (%s, expanded %s) gets %s", (path, type, expanded, icon) => {
    expect(chooseIconName(path, type, expanded)).toBe(icon)
  })

  it("opens only folder icons, keeping a light variant's suffix last", () => {
    expect(openVariant("FolderSrc_light")).toBe("FolderSrcOpen_light")
    expect(openVariant("FolderOpen")).toBe("FolderOpen")
    expect(openVariant("Typescript")).toBe("Typescript")
  })

  it("holds the table's sizes", () => {
    expect(Object.keys(FILE_ICONS.fileNames)).toHaveLength(106)
    expect(Object.keys(FILE_ICONS.fileExtensions)).toHaveLength(124)
    expect(Object.keys(FILE_ICONS.folderNames)).toHaveLength(174)
  })
})

describe("the file-icon sprite", () => {
  it("has a symbol for every name the rule can give, and is current", () => {
    const sprite = readFileSync(GENERATED.fileIconSprite.path, "utf8")
    for (const name of spriteIconNames()) expect(sprite).toContain(`<symbol id="${name}" `)
    expect(sprite).toBe(fileIconSprite())
  })

  it("fails the build for a name the icon set lacks", () => {
    expect(() => fileIconSprite(["Typescript", "NoSuchThing"])).toThrow("The file-icon set has no icon for: NoSuchThing (no-such-thing)")
  })

  it("references the chosen symbol", () => {
    const { container } = render(() => <FileIcon node={{ path: "src", type: "directory" }} expanded />)
    const use = container.querySelector('[data-component="file-icon"] use')!
    expect(use.getAttribute("href")).toMatch(/sprite\.svg#FolderSrcOpen$/)
  })
})
