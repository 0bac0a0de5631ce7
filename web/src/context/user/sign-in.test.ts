import { describe, expect, it, vi } from "vitest"
import type { SignIn } from "./links"
import { makeSignInLinks, PENDING_SIGN_IN_MS } from "./sign-in"

const LINK = "larkspan://auth?token=k1"

function setup(answer = true) {
  let time = 1_000_000
  const confirm = vi.fn(async (_: SignIn) => answer)
  const apply = vi.fn(async (_: SignIn) => {})
  const log = vi.fn()
  const links = makeSignInLinks({ now: () => time, confirm, apply, log })
  return { links, confirm, apply, log, advance: (ms: number) => (time += ms) }
}

describe("incoming sign-in links", () => {
  it("takes a link silently while a sign-in started here is pending, once", async () => {
    const { links, confirm, apply } = setup()
    links.expect()
    await links.handle([LINK])
    expect(confirm).not.toHaveBeenCalled()
    expect(apply).toHaveBeenCalledWith({ user: { id: "user", name: "User" }, key: "k1" })
    await links.handle(["larkspan://auth?token=k2"])
    expect(confirm).toHaveBeenCalledTimes(1)
  })

  it("asks without a pending sign-in, and after the pending time ran out", async () => {
    const { links, confirm, advance } = setup()
    await links.handle([LINK])
    links.expect()
    advance(PENDING_SIGN_IN_MS + 1)
    await links.handle(["larkspan://auth?token=k2"])
    expect(confirm).toHaveBeenCalledTimes(2)
  })

  it("sends and stores nothing when the person declines", async () => {
    const { links, apply } = setup(false)
    await links.handle([LINK])
    expect(apply).not.toHaveBeenCalled()
  })

  it("handles a link announced on both events once", async () => {
    const { links, confirm, apply, advance } = setup()
    await Promise.all([links.handle([LINK]), links.handle([` '${LINK}' `])])
    expect(confirm).toHaveBeenCalledTimes(1)
    expect(apply).toHaveBeenCalledTimes(1)
    advance(60_000)
    await links.handle([LINK])
    expect(confirm).toHaveBeenCalledTimes(2)
  })

  it("logs unreadable links and passes over other links", async () => {
    const { links, confirm, log } = setup()
    await links.handle(["ferncast://open-project?directory=/tmp", "larkspan://auth?user=%7B", 42])
    expect(confirm).not.toHaveBeenCalled()
    expect(log).toHaveBeenCalledWith("[deep-link:user] Failed to parse user data", expect.anything())
  })
})
