import { describe, expect, it } from "vitest"
import { RenderCache } from "./cache"

describe("RenderCache", () => {
  it("answers only for the hash it holds and replaces an entry under the same key", () => {
    const cache = new RenderCache()
    cache.set("part-1", "h1", "<p>one</p>")
    expect(cache.get("part-1", "h1")).toBe("<p>one</p>")
    expect(cache.get("part-1", "h2")).toBeUndefined()
    cache.set("part-1", "h2", "<p>two</p>")
    expect(cache.get("part-1", "h2")).toBe("<p>two</p>")
    expect(cache.get("part-1", "h1")).toBeUndefined()
    expect(cache.size).toBe(1)
  })

  it("drops the oldest entry on the 201st, and a touch makes an entry the newest", () => {
    const cache = new RenderCache()
    for (let index = 0; index < 200; index++) cache.set(`k${index}`, "h", `${index}`)
    expect(cache.get("k0", "h")).toBe("0")
    cache.set("k200", "h", "200")
    expect(cache.size).toBe(200)
    expect(cache.has("k0")).toBe(true)
    expect(cache.has("k1")).toBe(false)
    cache.set("k201", "h", "201")
    expect(cache.has("k2")).toBe(false)
    expect(cache.keys().slice(0, 2)).toEqual(["k3", "k4"])
    expect(cache.keys().at(-1)).toBe("k201")
  })

  it("a replaced entry becomes the newest", () => {
    const cache = new RenderCache(3)
    cache.set("a", "1", "a")
    cache.set("b", "1", "b")
    cache.set("a", "2", "a2")
    cache.set("c", "1", "c")
    cache.set("d", "1", "d")
    expect(cache.keys()).toEqual(["a", "c", "d"])
  })
})
