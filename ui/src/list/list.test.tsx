import { cleanup, fireEvent, render, screen } from "@solidjs/testing-library"
import { createSignal } from "solid-js"
import { afterEach, describe, expect, it, vi } from "vitest"
import { List, type ListRef } from "."

afterEach(cleanup)

const fruits = ["apple", "banana", "cherry"]

function rows(container: HTMLElement) {
  return Array.from(container.querySelectorAll<HTMLElement>('[data-slot="list-item"]'))
}
function activeKey(container: HTMLElement) {
  return container.querySelector('[data-slot="list-item"][data-active]')?.getAttribute("data-key")
}
function move(element: Element, movement: number) {
  const event = new MouseEvent("pointermove", { bubbles: true })
  Object.defineProperty(event, "movementX", { value: movement })
  Object.defineProperty(event, "movementY", { value: 0 })
  fireEvent(element, event)
}

describe("List", () => {
  it("draws rows with their keys, the current item's mark and the active row", () => {
    const { container } = render(() => (
      <List items={fruits} key={(x) => x} current="banana">
        {(item) => <span>{item}</span>}
      </List>
    ))
    expect(rows(container).map((row) => row.dataset.key)).toEqual(fruits)
    expect(rows(container).every((row) => row.getAttribute("type") === "button")).toBe(true)
    expect(container.querySelector('[data-selected] [data-slot="list-item-selected-icon"]')).toBeTruthy()
    expect(activeKey(container)).toBe("banana")
  })

  it("selects a row on click", () => {
    const onSelect = vi.fn()
    render(() => (
      <List items={fruits} key={(x) => x} onSelect={onSelect}>
        {(item) => item}
      </List>
    ))
    fireEvent.click(screen.getByText("cherry"))
    expect(onSelect).toHaveBeenCalledWith("cherry")
  })

  it("highlights a row only when the pointer really moves over it", () => {
    const { container } = render(() => (
      <List items={fruits} key={(x) => x}>
        {(item) => item}
      </List>
    ))
    const [, banana, cherry] = rows(container)
    move(banana, 0)
    expect(activeKey(container)).toBe("apple")
    move(banana, 3)
    expect(activeKey(container)).toBe("banana")
    fireEvent.pointerLeave(banana)
    expect(activeKey(container)).toBeUndefined()
    move(cherry, 2)
    expect(activeKey(container)).toBe("cherry")
  })

  it("shows the empty texts, quoting the filter as text", async () => {
    const { container } = render(() => (
      <List items={fruits} key={(x) => x} search>
        {(item) => item}
      </List>
    ))
    const input = container.querySelector<HTMLInputElement>('[data-slot="list-search-input"]')!
    fireEvent.input(input, { target: { value: "<b>zz</b>" } })
    const message = container.querySelector('[data-slot="list-message"]')!
    expect(message.textContent).toBe('No results for "<b>zz</b>"')
    expect(container.querySelector('[data-slot="list-filter"]')!.textContent).toBe('"<b>zz</b>"')
    expect(container.querySelector("b")).toBeNull()
  })

  it("says No results, Loading, or the caller's message", async () => {
    const empty = render(() => (
      <List items={[] as string[]} key={(x) => x}>
        {(item) => item}
      </List>
    ))
    expect(empty.container.querySelector('[data-slot="list-message"]')!.textContent).toBe("No results")

    const loading = render(() => (
      <List items={() => new Promise<string[]>(() => {})} key={(x) => x}>
        {(item) => item}
      </List>
    ))
    expect(loading.container.querySelector('[data-slot="list-message"]')!.textContent).toBe("Loading")

    const custom = render(() => (
      <List items={[] as string[]} key={(x) => x} emptyMessage="Nothing here">
        {(item) => item}
      </List>
    ))
    expect(custom.container.querySelector('[data-slot="list-message"]')!.textContent).toBe("Nothing here")
  })

  it("clears the filter with the clear button and focuses the search input again", async () => {
    const onFilter = vi.fn()
    const { container } = render(() => (
      <List items={fruits} key={(x) => x} search onFilter={onFilter}>
        {(item) => item}
      </List>
    ))
    const input = container.querySelector<HTMLInputElement>('[data-slot="list-search-input"]')!
    fireEvent.input(input, { target: { value: "zzz" } })
    expect(rows(container)).toHaveLength(0)
    const clear = screen.getByRole("button", { name: "Clear filter" })
    clear.focus()
    fireEvent.click(clear)
    expect(rows(container)).toHaveLength(3)
    expect(input.value).toBe("")
    expect(onFilter).toHaveBeenLastCalledWith("")
    expect(container.querySelector('[data-slot="list-search-clear"]')).toBeNull()
    await Promise.resolve()
    expect(document.activeElement).toBe(input)
  })

  it("moves with Ctrl+N and Ctrl+P in a searchable list and leaves other keys to the search box", () => {
    const { container } = render(() => (
      <List items={fruits} key={(x) => x} search>
        {(item) => item}
      </List>
    ))
    const input = container.querySelector<HTMLInputElement>('[data-slot="list-search-input"]')!
    fireEvent.keyDown(input, { key: "n", ctrlKey: true })
    expect(activeKey(container)).toBe("banana")
    fireEvent.keyDown(input, { key: "p", ctrlKey: true })
    expect(activeKey(container)).toBe("apple")
    fireEvent.keyDown(input, { key: "n", ctrlKey: true, altKey: true })
    fireEvent.keyDown(input, { key: "n", ctrlKey: true, metaKey: true })
    expect(activeKey(container)).toBe("apple")
    expect(fireEvent.keyDown(input, { key: "End" })).toBe(true)
    expect(fireEvent.keyDown(input, { key: "Tab" })).toBe(true)
    expect(activeKey(container)).toBe("apple")
  })

  it("lets onKeyEvent take a key, and leaves Escape alone", () => {
    const onKeyEvent = vi.fn((event: KeyboardEvent) => {
      if (event.key === "ArrowDown") event.preventDefault()
    })
    const { container } = render(() => (
      <List items={fruits} key={(x) => x} onKeyEvent={onKeyEvent}>
        {(item) => item}
      </List>
    ))
    const root = container.querySelector('[data-component="list"]')!
    fireEvent.keyDown(root, { key: "ArrowDown" })
    expect(onKeyEvent).toHaveBeenCalledWith(expect.any(KeyboardEvent), "apple")
    expect(activeKey(container)).toBe("apple")
    fireEvent.keyDown(root, { key: "ArrowUp" })
    expect(activeKey(container)).toBe("cherry")
    expect(fireEvent.keyDown(root, { key: "Escape" })).toBe(true)
    expect(onKeyEvent).toHaveBeenCalledTimes(2)
  })

  it("gives callers a ref that drives the list", () => {
    let ref!: ListRef
    const onSelect = vi.fn()
    render(() => (
      <List items={fruits} key={(x) => x} ref={(value) => (ref = value)} onSelect={onSelect}>
        {(item) => item}
      </List>
    ))
    ref.setFilter("cher")
    ref.onKeyDown(new KeyboardEvent("keydown", { key: "Enter", cancelable: true }))
    expect(onSelect).toHaveBeenCalledWith("cherry")
  })

  it("applies a filter controlled by the caller", () => {
    const [filter, setFilter] = createSignal<string | undefined>()
    const { container } = render(() => (
      <List items={fruits} key={(x) => x} filter={filter()} search>
        {(item) => item}
      </List>
    ))
    setFilter("ban")
    expect(rows(container).map((row) => row.dataset.key)).toEqual(["banana"])
    expect(container.querySelector<HTMLInputElement>('[data-slot="list-search-input"]')!.value).toBe("ban")
  })

  it("reports moves of the active item", () => {
    const onMove = vi.fn()
    const { container } = render(() => (
      <List items={fruits} key={(x) => x} onMove={onMove}>
        {(item) => item}
      </List>
    ))
    expect(onMove).toHaveBeenLastCalledWith("apple")
    fireEvent.keyDown(container.querySelector('[data-component="list"]')!, { key: "End" })
    expect(onMove).toHaveBeenLastCalledWith("cherry")
  })

  it("groups rows under headers and places dividers and the add row", () => {
    const { container } = render(() => (
      <List
        items={["a1", "a2", "b1"]}
        key={(x) => x}
        groupBy={(x) => x[0].toUpperCase()}
        divider
        add={{ render: () => <span>Add one</span> }}
      >
        {(item) => item}
      </List>
    ))
    const groups = container.querySelectorAll('[data-slot="list-group"]')
    expect(Array.from(groups, (group) => group.querySelector('[data-slot="list-header"]')!.textContent)).toEqual([
      "A",
      "B",
    ])
    // a1 | divider | a2 (last of its group) | b1 | divider (the add row follows) | add
    const items = Array.from(container.querySelectorAll('[data-slot="list-items"] > *'), (element) =>
      element.getAttribute("data-slot"),
    )
    expect(items).toEqual(["list-item", "list-item-divider", "list-item", "list-item", "list-item-divider", "list-item-add"])
    expect(groups[1].querySelector('[data-slot="list-item-add"]')!.textContent).toBe("Add one")
  })

  it("shows the add row alone when nothing matches", () => {
    const { container } = render(() => (
      <List items={[] as string[]} key={(x) => x} add={{ render: () => "Add" }}>
        {(item) => item}
      </List>
    ))
    expect(container.querySelector('[data-slot="list-empty-state"]')).toBeNull()
    expect(container.querySelector('[data-slot="list-group"] [data-slot="list-item-add"]')).toBeTruthy()
  })

  it("draws a window of a long virtual list, with spacers for the rest, and selects a row reached by keys", () => {
    const many = Array.from({ length: 500 }, (_, index) => `row ${index}`)
    const onSelect = vi.fn()
    const { container } = render(() => (
      <List items={many} key={(x) => x} groupBy={(x) => (x.endsWith("7") ? "Sevens" : "Others")} virtual onSelect={onSelect}>
        {(item) => item}
      </List>
    ))
    const drawn = rows(container).length
    expect(drawn).toBeGreaterThan(0)
    expect(drawn).toBeLessThan(100)
    expect(container.querySelectorAll('[data-slot="list-header"]')).toHaveLength(2)
    // The spacers and the drawn rows add up to every row at the shared height.
    const spacers = Array.from(container.querySelectorAll<HTMLElement>('[data-slot="list-spacer"]'), (spacer) =>
      Number.parseFloat(spacer.style.height),
    )
    expect(spacers.reduce((sum, height) => sum + height, 0)).toBe((500 - drawn) * 32)

    // Up from the first row wraps to the last, which was not drawn; Enter selects it.
    fireEvent.keyDown(container.querySelector('[data-component="list"]')!, { key: "ArrowUp" })
    fireEvent.keyDown(container.querySelector('[data-component="list"]')!, { key: "Enter" })
    expect(onSelect).toHaveBeenCalledWith("row 497")
  })
})
