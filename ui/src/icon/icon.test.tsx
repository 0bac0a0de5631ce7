import { cleanup, render } from "@solidjs/testing-library"
import { createSignal } from "solid-js"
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

  it("redraws when the name changes, and icons of one name share no nodes", () => {
    const [name, setName] = createSignal("copy")
    const { container } = render(() => (
      <>
        <Icon name={name()} />
        <Icon name="copy" />
      </>
    ))
    // The table's markup as the parser writes it back.
    const parsed = (markup: string) => {
      const svg = document.createElementNS("http://www.w3.org/2000/svg", "svg")
      svg.innerHTML = markup
      return svg.innerHTML
    }
    const [changing, fixed] = Array.from(container.querySelectorAll("svg"))
    expect(changing!.innerHTML).toBe(parsed(icons.copy))
    expect(changing!.firstChild).not.toBe(fixed!.firstChild)
    setName("check")
    expect(changing!.innerHTML).toBe(parsed(icons.check))
    expect(fixed!.innerHTML).toBe(parsed(icons.copy))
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
