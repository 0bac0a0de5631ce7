import { cleanup, render } from "@solidjs/testing-library"
import { afterEach, describe, expect, it } from "vitest"
import { Icon, icons } from "."

afterEach(cleanup)

describe("Icon", () => {
  it("draws the table's entry in a 20-by-20 box hidden from assistive technology", () => {
    const { container } = render(() => <Icon name="check" />)
    const root = container.firstElementChild!
    expect(root.getAttribute("data-component")).toBe("icon")
    expect(root.getAttribute("data-size")).toBe("normal")
    const svg = root.querySelector('[data-slot="icon-svg"]')!
    expect(svg.getAttribute("viewBox")).toBe("0 0 20 20")
    expect(svg.getAttribute("aria-hidden")).toBe("true")
    expect(svg.querySelector("path")).toBeTruthy()
  })

  it("draws nothing for a name it does not know", () => {
    const { container } = render(() => <Icon name="no-such-icon" />)
    expect(container.querySelector("svg")!.innerHTML).toBe("")
  })

  it("holds the 79 names of the set, each a drawing in the current colour", () => {
    expect(Object.keys(icons)).toHaveLength(79)
    for (const drawing of Object.values(icons)) expect(drawing).toContain("currentColor")
  })
})
