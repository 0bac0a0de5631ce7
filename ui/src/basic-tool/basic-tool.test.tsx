import { cleanup, fireEvent, render } from "@solidjs/testing-library"
import { createSignal } from "solid-js"
import { afterEach, describe, expect, it, vi } from "vitest"
import { BasicTool } from "./basic-tool"

afterEach(cleanup)

function mount(options: { locked?: boolean; defaultOpen?: boolean; onSubtitleClick?: () => void }) {
  const [force, setForce] = createSignal(false)
  const view = render(() => (
    <BasicTool
      icon="console"
      trigger={{ title: "Run", subtitle: "ls", args: ["a=1"] }}
      locked={options.locked}
      defaultOpen={options.defaultOpen}
      forceOpen={force()}
      onSubtitleClick={options.onSubtitleClick}
    >
      <p data-testid="body">body</p>
    </BasicTool>
  ))
  const q = (selector: string) => view.container.querySelector<HTMLElement>(selector)
  return { q, setForce, toggle: () => fireEvent.click(q("[data-component=tool-trigger]")!), open: () => !!q("[data-testid=body]") }
}

describe("BasicTool", () => {
  it("toggles its body, opens when forced, and keeps a locked body open without an arrow", () => {
    const free = mount({})
    expect(free.open()).toBe(false)
    free.toggle()
    expect(free.open()).toBe(true)
    free.toggle()
    expect(free.open()).toBe(false)
    free.setForce(true)
    expect(free.open()).toBe(true)
    cleanup()

    const locked = mount({ locked: true, defaultOpen: true })
    expect(locked.q("[data-slot=basic-tool-arrow]")).toBeNull()
    locked.toggle()
    expect(locked.open()).toBe(true)
  })

  it("calls a clickable subtitle without toggling the row", () => {
    const onSubtitleClick = vi.fn()
    const row = mount({ onSubtitleClick })
    const subtitle = row.q("[data-slot=basic-tool-tool-subtitle]")!
    expect(subtitle.classList.contains("clickable")).toBe(true)
    fireEvent.click(subtitle)
    expect(onSubtitleClick).toHaveBeenCalledTimes(1)
    expect(row.open()).toBe(false)
  })

  it("draws a trigger given as markup unchanged, and no arrow without a body", () => {
    const view = render(() => <BasicTool icon="mcp" trigger={<b data-testid="own">own header</b>} />)
    expect(view.container.querySelector("[data-testid=own]")!.textContent).toBe("own header")
    expect(view.container.querySelector("[data-slot=basic-tool-arrow]")).toBeNull()
  })
})
