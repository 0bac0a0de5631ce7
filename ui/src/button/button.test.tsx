import { cleanup, render } from "@solidjs/testing-library"
import { afterEach, describe, expect, it } from "vitest"
import { IconButton } from "../icon-button"
import { Button } from "."

afterEach(cleanup)

describe("Button and IconButton", () => {
  it("shows a button's icon at the small size and names it", () => {
    const { container } = render(() => (
      <Button icon="check" variant="primary" class="extra">
        Save
      </Button>
    ))
    const button = container.querySelector("button")!
    expect(button.dataset).toMatchObject({ component: "button", icon: "check", variant: "primary", size: "normal" })
    expect(button.classList.contains("extra")).toBe(true)
    expect(button.querySelector('[data-component="icon"]')!.getAttribute("data-size")).toBe("small")
  })

  it.each([
    ["large", undefined, "normal"],
    ["normal", undefined, "small"],
    ["small", "large", "large"],
  ] as const)("draws a %s icon button's icon at %s", (size, iconSize, expected) => {
    const { container } = render(() => <IconButton icon="close" size={size} iconSize={iconSize} aria-label="x" />)
    expect(container.querySelector('[data-component="icon-button"]')!.getAttribute("data-variant")).toBe("secondary")
    expect(container.querySelector('[data-component="icon"]')!.getAttribute("data-size")).toBe(expected)
  })
})
