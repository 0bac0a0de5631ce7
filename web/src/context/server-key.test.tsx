import { render, waitFor } from "@solidjs/testing-library"
import { onCleanup } from "solid-js"
import { describe, expect, it } from "vitest"
import { PlatformProvider } from "./platform"
import { fakePlatform } from "./platform.fake"
import { ServerProvider, type ServerValue, useServer } from "./server"
import { ServerKey } from "./server-key"

describe("ServerKey", () => {
  it("makes its subtree anew for each active server, and only then", async () => {
    const platform = fakePlatform({ fetch: async () => new Response("{}", { status: 500 }) })
    const made: string[] = []
    const disposed: string[] = []
    let server!: ServerValue
    function Probe() {
      server = useServer()
      return null
    }
    function PerServer() {
      const url = useServer().url()
      made.push(url)
      onCleanup(() => disposed.push(url))
      return <span data-testid="per-server">{url}</span>
    }
    const view = render(() => (
      <PlatformProvider value={platform}>
        <ServerProvider defaultUrl="http://127.0.0.1:4001" isSidecar>
          <Probe />
          <ServerKey>
            <PerServer />
          </ServerKey>
        </ServerProvider>
      </PlatformProvider>
    ))
    await waitFor(() => expect(view.getByTestId("per-server").textContent).toBe("http://127.0.0.1:4001"))
    const first = view.getByTestId("per-server")

    server.add("http://127.0.0.1:4002")
    await waitFor(() => expect(view.getByTestId("per-server").textContent).toBe("http://127.0.0.1:4002"))
    expect(view.getByTestId("per-server")).not.toBe(first)
    expect(made).toEqual(["http://127.0.0.1:4001", "http://127.0.0.1:4002"])
    expect(disposed).toEqual(["http://127.0.0.1:4001"])

    // Choosing the active server again keeps what is there.
    server.setActive("http://127.0.0.1:4002")
    expect(made).toHaveLength(2)
  })
})
