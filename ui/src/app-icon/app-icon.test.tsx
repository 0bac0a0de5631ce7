import { cleanup, render } from "@solidjs/testing-library"
import { afterEach, expect, it } from "vitest"
import { APP_ICON_IDS, AppIcon } from "."

afterEach(cleanup)

it("shows an application's image, not draggable, with an empty default text", () => {
  expect(APP_ICON_IDS).toHaveLength(14)
  const { container } = render(() => <AppIcon id="vscode" />)
  const image = container.querySelector("img")!
  expect(image.getAttribute("data-component")).toBe("app-icon")
  expect(image.getAttribute("src")).toMatch(/^data:image\/svg\+xml,/)
  expect(image.getAttribute("alt")).toBe("")
  expect(image.getAttribute("draggable")).toBe("false")
})
