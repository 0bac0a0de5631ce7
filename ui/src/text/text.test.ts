import { describe, expect, it } from "vitest"
import { base64Decode, base64Encode, checksum, getDirectory, getFilename, getFilenameTruncated } from "."

describe("base64Encode / base64Decode", () => {
  it.each([
    ["empty", ""],
    ["ascii", "/home/user/project"],
    ["windows path", "C:\\Users\\me\\code"],
    ["emoji", "🚀 launch 👩🏽‍💻 party 🎉"],
    ["devanagari", "नमस्ते दुनिया"],
    ["tamil", "வணக்கம் உலகம்"],
    ["bengali", "হ্যালো বিশ্ব"],
    ["mixed", "/srv/ক্ষ/テスト/😀?a=b&c=d"],
  ])("round-trips %s", (_name, text) => {
    expect(base64Decode(base64Encode(text))).toBe(text)
  })

  it("is url-safe and unpadded", () => {
    // "ab?" encodes to "YWI/" in standard base64 and "a" to "YQ==".
    expect(base64Encode("ab?")).toBe("YWI_")
    expect(base64Encode("a")).toBe("YQ")
    expect(base64Encode(">>>")).toBe("Pj4-")
    for (const text of ["a", "ab", "abc", "ü", "€", "😀"]) {
      expect(base64Encode(text)).toMatch(/^[A-Za-z0-9_-]*$/)
    }
  })

  it("encodes UTF-8 bytes", () => {
    expect(base64Encode("é")).toBe("w6k")
    expect(base64Decode("w6k")).toBe("é")
  })

  it("handles long texts", () => {
    const text = "ஆ".repeat(50_000)
    expect(base64Decode(base64Encode(text))).toBe(text)
  })
})

describe("checksum", () => {
  it.each([
    ["a", "1r9wi7g"],
    ["foobar", "1h5yxyg"],
  ])("checksum(%j) = %j", (text, expected) => {
    expect(checksum(text)).toBe(expected)
  })

  it("gives no value for an empty or absent text", () => {
    expect(checksum("")).toBeUndefined()
    expect(checksum(undefined)).toBeUndefined()
    expect(checksum(null)).toBeUndefined()
  })

  it("is unsigned and steps per UTF-16 code unit", () => {
    // A surrogate pair counts as two steps, so it differs from each half alone.
    const value = checksum("😀")!
    expect(parseInt(value, 36)).toBeGreaterThan(0)
    expect(parseInt(value, 36)).toBeLessThan(2 ** 32)
    expect(value).not.toBe(checksum("\ud83d"))
  })
})

describe("getFilename", () => {
  it.each([
    ["", ""],
    ["file.ts", "file.ts"],
    ["src/app/file.ts", "file.ts"],
    ["C:\\code\\app\\main.rs", "main.rs"],
    ["src/app/", "app"],
    ["src\\app\\\\", "app"],
    ["mixed/sep\\name.txt", "name.txt"],
  ])("getFilename(%j) = %j", (path, expected) => {
    expect(getFilename(path)).toBe(expected)
  })
})

describe("getDirectory", () => {
  it.each([
    ["", ""],
    ["src/app/file.ts", "src/app/"],
    ["/home/user/file.ts", "/home/user/"],
    ["C:\\code\\main.rs", "C:/code/"],
    ["src/app/", "src/"],
    ["file.ts", "/"],
  ])("getDirectory(%j) = %j", (path, expected) => {
    expect(getDirectory(path)).toBe(expected)
  })
})

describe("getFilenameTruncated", () => {
  it.each([
    ["a name of 20 characters is unchanged", "abcdefghijklmno.json", 20, "abcdefghijklmno.json"],
    ["a short name is unchanged", "src/index.ts", 20, "index.ts"],
    ["keeps .json of a long .config.json name", "tsconfig.production.config.json", 20, "tsconfig.produ….json"],
    ["keeps the extension of a path", "a/b/very-long-component-name.tsx", 20, "very-long-compo….tsx"],
    ["no extension", "averyveryverylongfilenamewithoutdot", 20, "averyveryverylongfi…"],
    ["a leading dot is no extension", ".averyveryverylongdotfile", 20, ".averyveryverylongd…"],
    ["an extension leaving no room", "a.averyveryverylongextension", 20, "a.averyveryverylong…"],
    ["custom limit", "abcdefghij.md", 10, "abcdef….md"],
  ])("%s", (_name, path, limit, expected) => {
    const result = getFilenameTruncated(path, limit)
    expect(result).toBe(expected)
    expect(result.length).toBeLessThanOrEqual(limit)
  })

  it("uses a limit of 20 by default", () => {
    expect(getFilenameTruncated("tsconfig.production.config.json")).toBe("tsconfig.produ….json")
    expect(getFilenameTruncated("tsconfig.production.config.json")).toHaveLength(20)
  })
})
