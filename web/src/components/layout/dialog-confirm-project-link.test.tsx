import { type DialogControl, DialogProvider, useDialog } from "@larkspan/ui/dialog"
import { cleanup, fireEvent, render } from "@solidjs/testing-library"
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest"
import { LanguageProvider, memoryRecord } from "../../context/language"
import { confirmProjectLink } from "./dialog-confirm-project-link"

beforeEach(() => {
  vi.spyOn(window, "scrollTo").mockImplementation(() => {})
})
afterEach(() => {
  cleanup()
  vi.restoreAllMocks()
})

function mount() {
  let dialog!: DialogControl
  function Grab() {
    dialog = useDialog()
    return null
  }
  render(() => (
    <LanguageProvider record={memoryRecord("en")}>
      <DialogProvider>
        <Grab />
      </DialogProvider>
    </LanguageProvider>
  ))
  return dialog
}

describe("confirmProjectLink", () => {
  it.each([
    ["project-link-confirm", true],
    ["project-link-cancel", false],
  ])("answers the person's choice (%s: %s) and names the folder", async (action, expected) => {
    const answer = confirmProjectLink(mount(), "/work/elsewhere")
    expect(document.querySelector("[data-slot=project-link-directory]")?.textContent).toBe("/work/elsewhere")
    fireEvent.click(document.querySelector(`[data-action=${action}]`)!)
    await expect(answer).resolves.toBe(expected)
  })
})
