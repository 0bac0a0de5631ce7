import { render, waitFor } from "@solidjs/testing-library"
import { afterEach, describe, expect, it, vi } from "vitest"
import type { ServerReadyData } from "./bindings"
import { DesktopRoot } from "./desktop-root"

/** A double of the platform's page API whose `await_initialization` the test settles. */
function installShell() {
  let settle: { resolve(data: ServerReadyData): void; reject(error: string): void } | undefined
  const invoke = vi.fn((command: string) => {
    if (command === "await_initialization")
      return new Promise((resolve, reject) => (settle = { resolve, reject }))
    return Promise.reject(new Error(`unexpected ${command}`))
  })
  class Channel {
    id = 1
    onmessage = () => {}
    toJSON() {
      return { $channel: this.id }
    }
  }
  Object.defineProperty(window, "__PLATFORM__", { value: { core: { invoke, Channel } }, configurable: true })
  return { invoke, settle: () => settle! }
}

/** The router's root, which names the active server. */
const appRoot = (container: HTMLElement) => container.querySelector<HTMLElement>('[data-component="app"]')

describe("DesktopRoot and ServerGate", () => {
  afterEach(() => {
    delete (window as { __PLATFORM__?: unknown }).__PLATFORM__
    delete window.__FERNCAST__
    document.body.innerHTML = ""
  })

  it("shows the splash until the shell answers, then opens with the server address and password", async () => {
    const shell = installShell()
    const { container } = render(() => <DesktopRoot os="linux" />)
    expect(container.querySelector('[data-component="splash"]')).not.toBeNull()
    expect(shell.invoke).toHaveBeenCalledWith("await_initialization", { events: expect.anything() })
    shell.settle().resolve({ url: "http://127.0.0.1:4321", password: "pw" })
    await waitFor(() => expect(appRoot(container)?.dataset.server).toBe("http://127.0.0.1:4321"))
    expect(container.querySelector('[data-component="splash"]')).toBeNull()
    expect(window.__FERNCAST__?.serverPassword).toBe("pw")
  })

  it("leaves the password absent when the shell answers none", async () => {
    const shell = installShell()
    const { container } = render(() => <DesktopRoot os="linux" />)
    shell.settle().resolve({ url: "http://127.0.0.1:4321", password: null })
    await waitFor(() => expect(appRoot(container)?.dataset.server).toBe("http://127.0.0.1:4321"))
    expect(window.__FERNCAST__ && "serverPassword" in window.__FERNCAST__).toBeFalsy()
  })

  it("shows the error page with the shell's error text", async () => {
    const shell = installShell()
    const { container } = render(() => <DesktopRoot os="linux" />)
    shell.settle().reject("Failed to spawn Ferncast Server. Logs:\nno such program")
    const details = await waitFor(() => {
      const field = container.querySelector<HTMLTextAreaElement>('[data-component="error-page"] textarea')
      expect(field).not.toBeNull()
      return field!
    })
    expect(details.value).toBe("Failed to spawn Ferncast Server. Logs:\nno such program")
  })
})
