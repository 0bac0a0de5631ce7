import { describe, expect, it } from "vitest"
import { takeFerncastLinks } from "./project-links"

describe("pending project links", () => {
  it("takes only the ferncast links and leaves the others for their owners", () => {
    const global = { deepLinks: ["larkspan://login?x=1", "ferncast://open-project?directory=/a", "ferncast://other"] }
    expect(takeFerncastLinks(global)).toEqual(["ferncast://open-project?directory=/a", "ferncast://other"])
    expect(global.deepLinks).toEqual(["larkspan://login?x=1"])
  })

  it("takes nothing without a pending list", () => {
    expect(takeFerncastLinks(undefined)).toEqual([])
    expect(takeFerncastLinks({})).toEqual([])
  })
})
