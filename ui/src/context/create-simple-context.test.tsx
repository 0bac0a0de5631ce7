import { cleanup, render, screen } from "@solidjs/testing-library"
import { createSignal } from "solid-js"
import { afterEach, describe, expect, it, vi } from "vitest"
import { createSimpleContext, isReady } from "./create-simple-context"

afterEach(cleanup)

describe("createSimpleContext", () => {
  it("offers the value of init, called once with the provider's properties", () => {
    const init = vi.fn((props: { greeting: string }) => ({ text: props.greeting.toUpperCase() }))
    const Greeting = createSimpleContext({ name: "Greeting", init })
    function Show() {
      return <p>{Greeting.use().text}</p>
    }
    render(() => (
      <Greeting.provider greeting="hello">
        <Show />
        <Show />
      </Greeting.provider>
    ))
    expect(screen.getAllByText("HELLO")).toHaveLength(2)
    expect(init).toHaveBeenCalledTimes(1)
  })

  it("fails outside its provider with the context's name", () => {
    const Settings = createSimpleContext({ name: "Settings", init: () => ({}) })
    expect(() => Settings.use()).toThrow(new Error("Settings context must be used within a context provider"))
    expect(() => render(() => <>{String(Settings.use())}</>)).toThrow(
      "Settings context must be used within a context provider",
    )
  })

  it("counts a provider whose value is undefined as present", () => {
    const Empty = createSimpleContext({ name: "Empty", init: () => undefined })
    function Probe() {
      return <p>{Empty.use() === undefined ? "present" : "other"}</p>
    }
    render(() => (
      <Empty.provider>
        <Probe />
      </Empty.provider>
    ))
    expect(screen.getByText("present")).toBeTruthy()
  })

  it("holds its children back until a ready function turns true, with no placeholder", () => {
    const [loaded, setLoaded] = createSignal(false)
    const Store = createSimpleContext({ name: "Store", init: () => ({ ready: loaded }) })
    const { container } = render(() => (
      <Store.provider>
        <p>content</p>
      </Store.provider>
    ))
    expect(container.innerHTML).toBe("")
    setLoaded(true)
    expect(screen.getByText("content")).toBeTruthy()
  })

  it("counts a ready value that is not a function by its truth", () => {
    const Closed = createSimpleContext({ name: "Closed", init: () => ({ ready: 0 }) })
    const Open = createSimpleContext({ name: "Open", init: () => ({ ready: "yes" }) })
    render(() => (
      <>
        <Closed.provider>
          <p>closed</p>
        </Closed.provider>
        <Open.provider>
          <p>open</p>
        </Open.provider>
      </>
    ))
    expect(screen.queryByText("closed")).toBeNull()
    expect(screen.getByText("open")).toBeTruthy()
  })

  it("shows its children at once without the gate", () => {
    const Ungated = createSimpleContext({ name: "Ungated", init: () => ({ ready: false }), gate: false })
    render(() => (
      <Ungated.provider>
        <p>shown</p>
      </Ungated.provider>
    ))
    expect(screen.getByText("shown")).toBeTruthy()
  })

  it.each([
    [undefined, true],
    [42, true],
    [{}, true],
    [{ ready: true }, true],
    [{ ready: false }, false],
    [{ ready: () => false }, false],
    [{ ready: () => 1 }, true],
    [{ ready: undefined }, false],
  ])("isReady(%j) = %j", (value, expected) => {
    expect(isReady(value)).toBe(expected)
  })
})
