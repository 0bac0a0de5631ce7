import { describe, expect, it } from "vitest"
import { decodeDirectory, encodeDirectory } from "./directory"

describe("directory segments", () => {
  it("decodes the segment of /work/app", () => {
    expect(encodeDirectory("/work/app")).toBe("L3dvcmsvYXBw")
    expect(decodeDirectory("L3dvcmsvYXBw")).toBe("/work/app")
  })

  it.each(["/home/zoë/プロジェクト", "/srv/🌸 bloom", "C:\\Users\\al\\code", "/a+b/c?d"])("round-trips %s", (directory) => {
    const segment = encodeDirectory(directory)
    expect(segment).toMatch(/^[A-Za-z0-9_-]+$/)
    expect(decodeDirectory(segment)).toBe(directory)
  })

  it.each([
    ["an asterisk", "L3dv*msvYXBw"],
    ["bytes that are not UTF-8", "_-8"],
    ["the standard alphabet's plus", "L3dvcmsv+XBw"],
    ["padding", "L3dvcmsvYXBw=="],
    ["a lone trailing character", "L3dvcmsvYXBwA"],
    ["an empty segment", ""],
    ["no segment", undefined],
  ])("gives nothing for %s", (_case, segment) => {
    expect(decodeDirectory(segment)).toBeUndefined()
  })
})
