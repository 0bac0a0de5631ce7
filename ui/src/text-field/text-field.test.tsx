import { cleanup, fireEvent, render, screen } from "@solidjs/testing-library"
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest"
import { COPIED_MS, TextField } from "."

const writeText = vi.fn<(text: string) => Promise<void>>()

beforeEach(() => {
  vi.useFakeTimers()
  writeText.mockReset()
  Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true })
})
afterEach(() => {
  cleanup()
  vi.useRealTimers()
})

function copyButton() {
  return document.querySelector<HTMLButtonElement>('[data-slot="input-copy-button"]')!
}

describe("TextField", () => {
  it("marks its parts and labels its input", () => {
    render(() => <TextField label="Name" description="Shown to others" defaultValue="Ada" />)
    const input = screen.getByLabelText("Name") as HTMLInputElement
    expect(input.value).toBe("Ada")
    expect(input.getAttribute("data-slot")).toBe("input-input")
    expect(input.closest('[data-component="input"]')!.getAttribute("data-variant")).toBe("normal")
    expect(document.querySelector('[data-slot="input-description"]')!.textContent).toBe("Shown to others")
  })

  it("shows its error and marks itself invalid", () => {
    render(() => <TextField label="Address" error="Not a valid address" />)
    const root = document.querySelector('[data-component="input"]')!
    expect(root.hasAttribute("data-invalid")).toBe(true)
    expect(document.querySelector('[data-slot="input-error"]')!.textContent).toBe("Not a valid address")
  })

  it("copies its value and says so for 2,000 ms", async () => {
    writeText.mockResolvedValue()
    render(() => <TextField label="Link" value="https://example.test" copyable copyKind="link" readOnly />)
    expect(copyButton().getAttribute("aria-label")).toBe("Copy link")
    expect(copyButton().tabIndex).toBe(-1)

    fireEvent.click(copyButton())
    expect(writeText).toHaveBeenCalledTimes(1)
    expect(writeText).toHaveBeenCalledWith("https://example.test")
    await vi.advanceTimersByTimeAsync(0)
    expect(copyButton().getAttribute("aria-label")).toBe("Copied")

    await vi.advanceTimersByTimeAsync(COPIED_MS)
    expect(copyButton().getAttribute("aria-label")).toBe("Copy link")
  })

  it("copies the default value when the field itself is clicked", async () => {
    writeText.mockResolvedValue()
    render(() => <TextField label="Token" defaultValue="abc" copyable />)
    expect(copyButton().getAttribute("aria-label")).toBe("Copy to clipboard")
    fireEvent.click(screen.getByLabelText("Token"))
    expect(writeText).toHaveBeenCalledWith("abc")
  })

  it("stays idle when the clipboard refuses the write", async () => {
    writeText.mockRejectedValue(new Error("denied"))
    render(() => <TextField label="Token" value="abc" copyable />)
    fireEvent.click(copyButton())
    await vi.advanceTimersByTimeAsync(0)
    expect(copyButton().getAttribute("aria-label")).toBe("Copy to clipboard")
  })
})
