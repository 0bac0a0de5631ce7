import { render, waitFor } from "@solidjs/testing-library"
import { createSignal } from "solid-js"
import { describe, expect, it } from "vitest"
import { GlobalSDKProvider, type GlobalSDKValue, useGlobalSDK } from "./global-sdk"
import { PlatformProvider } from "./platform"
import { fakePlatform } from "./platform.fake"
import { SDKProvider, type SDKValue, useSDK } from "./sdk"
import { ServerProvider, type ServerValue, useServer } from "./server"
import { ServerKey } from "./server-key"

/** A fake server: health answers, and one event stream per connection that the test writes to. */
function fakeServer() {
  const streams: Array<{ url: string; signal: AbortSignal; write: (text: string) => void }> = []
  const fetch = async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = String(input)
    if (url.endsWith("/global/health")) {
      return new Response('{"healthy":true}', { headers: { "Content-Type": "application/json" } })
    }
    let write!: (text: string) => void
    const signal = init!.signal!
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        write = (text) => controller.enqueue(new TextEncoder().encode(text))
        signal.addEventListener("abort", () => controller.error(new DOMException("aborted", "AbortError")))
      },
    })
    streams.push({ url, signal, write })
    return new Response(body, { status: 200, headers: { "Content-Type": "text/event-stream" } })
  }
  return { fetch, streams }
}

const item = (directory: string | undefined, type: string) =>
  `data: ${JSON.stringify({ directory, payload: { type, properties: { n: 1 } } })}\n\n`

describe("GlobalSDK, SDK and ServerKey", () => {
  it("fans events out by directory and type, and starts over when the active server changes", async () => {
    const fake = fakeServer()
    const platform = fakePlatform({ fetch: fake.fetch })
    const [directory, setDirectory] = createSignal("/a")
    let server!: ServerValue
    let global!: GlobalSDKValue
    let sdk!: SDKValue
    const Probe = () => {
      server = useServer()
      global = useGlobalSDK()
      sdk = useSDK()
      return <span data-testid="ready" />
    }
    const view = render(() => (
      <PlatformProvider value={platform}>
        <ServerProvider defaultUrl="http://127.0.0.1:5000">
          <ServerKey>
            <GlobalSDKProvider>
              <SDKProvider directory={directory()}>
                <Probe />
              </SDKProvider>
            </GlobalSDKProvider>
          </ServerKey>
        </ServerProvider>
      </PlatformProvider>
    ))
    await waitFor(() => expect(view.getByTestId("ready")).toBeTruthy())
    await waitFor(() => expect(fake.streams).toHaveLength(1))
    expect(fake.streams[0]!.url).toBe("http://127.0.0.1:5000/global/event")

    const byName: string[] = []
    const byType: string[] = []
    global.event.listen(({ name, details }) => byName.push(`${name} ${details.type}`))
    sdk.event.on("session.updated", (payload) => byType.push(`session.updated ${JSON.stringify(payload.properties)}`))
    fake.streams[0]!.write(item("/a", "session.updated") + item(undefined, "global.disposed") + item("/b", "session.updated"))
    await waitFor(() => expect(byName).toHaveLength(3))
    expect(byName).toEqual(["/a session.updated", "global global.disposed", "/b session.updated"])
    expect(byType).toEqual(['session.updated {"n":1}'])

    setDirectory("/b")
    expect(sdk.directory).toBe("/b")
    fake.streams[0]!.write(item("/a", "session.updated") + item("/b", "session.updated"))
    await waitFor(() => expect(byType).toHaveLength(2))

    const first = global
    server.add("http://remote.example:4096")
    await waitFor(() => expect(fake.streams).toHaveLength(2))
    expect(fake.streams[0]!.signal.aborted).toBe(true)
    expect(fake.streams[1]!.url).toBe("http://remote.example:4096/global/event")
    expect(global).not.toBe(first)
    expect(global.url).toBe("http://remote.example:4096")
    expect(global.reconnected()).toBe(0)
  })
})
