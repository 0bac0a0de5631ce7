import { cleanup, render } from "@solidjs/testing-library"
import { afterEach, describe, expect, it } from "vitest"
import { Avatar } from "."

afterEach(cleanup)

describe("Avatar", () => {
  it("shows the fallback's first character and its colours without an image", () => {
    const { container } = render(() => <Avatar fallback="émile" background="#111" foreground="#eee" />)
    const avatar = container.firstElementChild as HTMLElement
    expect(avatar.getAttribute("data-size")).toBe("normal")
    expect(avatar.textContent).toBe("é")
    expect(avatar.hasAttribute("data-has-image")).toBe(false)
    expect(avatar.style.getPropertyValue("--avatar-bg")).toBe("#111")
    expect(avatar.style.getPropertyValue("--avatar-fg")).toBe("#eee")
  })

  it("shows an image that cannot be dragged", () => {
    const { container } = render(() => <Avatar fallback="x" src="/me.png" />)
    const avatar = container.firstElementChild!
    expect(avatar.hasAttribute("data-has-image")).toBe(true)
    expect(avatar.querySelector('[data-slot="avatar-image"]')!.getAttribute("draggable")).toBe("false")
  })
})
