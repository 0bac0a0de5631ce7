import { cleanup, fireEvent, render, screen, waitFor } from "@solidjs/testing-library"
import { afterEach, describe, expect, it, vi } from "vitest"
import { LanguageProvider, memoryRecord } from "../context/language"
import { type Platform, PlatformProvider } from "../context/platform"
import { fakePlatform } from "../context/platform.fake"
import { ErrorPage } from "./error"

afterEach(cleanup)

function mount(error: unknown, overrides: Partial<Platform> = {}) {
  const platform = fakePlatform(overrides)
  const view = render(() => (
    <PlatformProvider value={platform}>
      <LanguageProvider record={memoryRecord("en")}>
        <ErrorPage error={error} />
      </LanguageProvider>
    </PlatformProvider>
  ))
  return { view, platform }
}

describe("ErrorPage", () => {
  it("shows the error chain, the version and the feedback link", () => {
    const openLink = vi.fn()
    const { view } = mount({ name: "APIError", data: { message: "Too many requests", statusCode: 429 } }, { openLink })
    expect(view.container.querySelector("textarea")!.value).toBe("APIError\nToo many requests\nStatus: 429")
    expect(screen.getByText("Version: 0.0.0-test")).toBeTruthy()
    fireEvent.click(screen.getByText("on Discord"))
    expect(openLink).toHaveBeenCalledWith(expect.stringMatching(/^https:\/\/[^/]+\/desktop-feedback$/))
  })

  it("checks for an update, offers it by version, then installs it and restarts", async () => {
    let answer!: (value: { updateAvailable: boolean; version?: string }) => void
    const calls: string[] = []
    mount("broken", {
      checkUpdate: () => new Promise((resolve) => (answer = resolve)),
      update: async () => (calls.push("update"), true),
      restart: async () => void calls.push("restart"),
    })
    const check = screen.getByText("Check for updates").closest("button")!
    fireEvent.click(check)
    expect(check.textContent).toBe("Checking...")
    expect(check.disabled).toBe(true)
    answer({ updateAvailable: true, version: "1.2.0" })
    fireEvent.click(await screen.findByText("Update to 1.2.0"))
    await waitFor(() => expect(calls).toEqual(["update", "restart"]))
  })

  it("does not restart when the install did not happen", async () => {
    const restart = vi.fn(async () => {})
    mount("broken", {
      checkUpdate: async () => ({ updateAvailable: true, version: "1.2.0" }),
      update: async () => false,
      restart,
    })
    fireEvent.click(screen.getByText("Check for updates"))
    fireEvent.click(await screen.findByText("Update to 1.2.0"))
    await new Promise((resolve) => setTimeout(resolve, 20))
    expect(restart).not.toHaveBeenCalled()
  })

  it("goes back to the check button when there is no update", async () => {
    mount("broken", { checkUpdate: async () => ({ updateAvailable: false }) })
    fireEvent.click(screen.getByText("Check for updates"))
    await waitFor(() => expect(screen.getByText("Check for updates").closest("button")!.disabled).toBe(false))
  })
})
