import { createRoot, createSignal } from "solid-js"
import { afterEach, describe, expect, it, vi } from "vitest"
import { type FilteredListOptions, useFilteredList } from "./use-filtered-list"

const fruits = ["apple", "banana", "cherry", "date"]

let dispose: (() => void) | undefined
afterEach(() => dispose?.())

function engine<T>(options: FilteredListOptions<T>) {
  return createRoot((done) => {
    dispose = done
    return useFilteredList(options)
  })
}

function press(key: string, init: KeyboardEventInit & { keyCode?: number } = {}) {
  const event = new KeyboardEvent("keydown", { key, cancelable: true, ...init })
  if (init.keyCode !== undefined) Object.defineProperty(event, "keyCode", { value: init.keyCode })
  return event
}

describe("useFilteredList: items and filtering", () => {
  it("keeps the given order for an empty filter and activates the first item", () => {
    const list = engine({ items: fruits, key: (x) => x })
    expect(list.flat()).toEqual(fruits)
    expect(list.active()).toBe("apple")
  })

  it("starts at the current item, or at none under noInitialSelection", () => {
    expect(engine({ items: fruits, key: (x) => x, current: "cherry" }).active()).toBe("cherry")
    expect(engine({ items: fruits, key: (x) => x, current: "cherry", noInitialSelection: true }).active()).toBe(
      undefined,
    )
  })

  it("matches texts fuzzily, best match first", () => {
    const list = engine({ items: ["src/main.ts", "main.ts", "README.md"], key: (x) => x })
    list.onInput("MAIN")
    expect(list.flat()).toEqual(["main.ts", "src/main.ts"])
  })

  it("matches the named fields of records", () => {
    const items = [
      { id: "1", title: "Open file", group: "File" },
      { id: "2", title: "Close tab", group: "View" },
      { id: "3", title: "Open project", group: "File" },
    ]
    const list = engine({ items, key: (x) => x.id, filterKeys: ["title"], groupBy: (x) => x.group })
    expect(list.grouped().map((group) => group.category)).toEqual(["File", "View"])
    list.onInput("open")
    expect(list.flat().map((item) => item.id).sort()).toEqual(["1", "3"])
    list.onInput("zzz")
    expect(list.grouped()).toEqual([])
  })

  it("sorts within groups and sorts the groups", () => {
    const items = ["b1", "a2", "a1", "b2"]
    const list = engine({
      items,
      key: (x) => x,
      groupBy: (x) => x[0],
      sortBy: (a, b) => a.localeCompare(b),
      sortGroupsBy: (a, b) => b.category.localeCompare(a.category),
    })
    expect(list.grouped()).toEqual([
      { category: "b", items: ["b1", "b2"] },
      { category: "a", items: ["a1", "a2"] },
    ])
  })

  it("calls a function source with the filter and awaits it, only the latest result counting", async () => {
    const resolvers: Array<(items: string[] | undefined) => void> = []
    const source = vi.fn((_filter: string) => new Promise<string[] | undefined>((resolve) => resolvers.push(resolve)))
    const list = engine({ items: source, key: (x) => x })
    expect(source).toHaveBeenLastCalledWith("")
    expect(list.loading()).toBe(true)
    list.onInput("b")
    expect(source).toHaveBeenLastCalledWith("b")
    resolvers[1](["banana", "bread"])
    await Promise.resolve()
    resolvers[0](["stale"])
    await Promise.resolve()
    expect(list.loading()).toBe(false)
    expect([...list.flat()].sort()).toEqual(["banana", "bread"])
    expect(list.active()).toBe(list.flat()[0])
  })

  it("counts an absent result as an empty list", async () => {
    const list = engine<string>({ items: async () => undefined, key: (x) => x })
    await Promise.resolve()
    await Promise.resolve()
    expect(list.flat()).toEqual([])
    expect(list.active()).toBeUndefined()
  })

  it("loads again when the source changes or on refetch", () => {
    const [items, setItems] = createSignal(["one"])
    const source = vi.fn(() => items())
    const list = engine({ items: source, key: (x) => x })
    setItems(["two", "three"])
    expect(list.flat()).toEqual(["two", "three"])
    list.refetch()
    expect(source).toHaveBeenCalledTimes(3)
  })
})

describe("useFilteredList: the active item after a change", () => {
  it("resets to the best match after each filter change", () => {
    const list = engine({ items: fruits, key: (x) => x, current: "date" })
    expect(list.active()).toBe("date")
    list.onInput("an")
    expect(list.active()).toBe("banana")
    list.setActive(undefined)
    list.onInput("")
    expect(list.active()).toBe("apple")
  })

  it("keeps a row moved to when more items arrive for the same filter, and takes the new best match otherwise", () => {
    const [items, setItems] = createSignal(["banana", "cherry"])
    const list = engine({ items: () => items(), key: (x) => x })
    list.onInput("an")
    expect(list.active()).toBe("banana")
    // Untouched, the active row follows the best match of the new items.
    setItems(["an", "banana", "cherry"])
    expect(list.active()).toBe("an")
    // Moved to, it stays while it is listed; gone, the best match is active again.
    list.onKeyDown(press("ArrowDown"))
    expect(list.active()).toBe("banana")
    setItems(["an", "banana", "mango"])
    expect(list.active()).toBe("banana")
    setItems(["an", "mango"])
    expect(list.active()).toBe("an")
    // A new filter starts at its best match even after a move.
    list.onKeyDown(press("ArrowDown"))
    list.onInput("man")
    expect(list.active()).toBe("mango")
  })

  it("resets to none after each change under noInitialSelection", () => {
    const list = engine({ items: fruits, key: (x) => x, noInitialSelection: true })
    list.setActive("banana")
    list.onInput("a")
    expect(list.active()).toBeUndefined()
  })

  it("clears the filter", () => {
    const list = engine({ items: fruits, key: (x) => x })
    list.onInput("che")
    expect(list.flat()).toEqual(["cherry"])
    list.clear()
    expect(list.filter()).toBe("")
    expect(list.flat()).toEqual(fruits)
  })
})

describe("useFilteredList: keys", () => {
  function keyed(start?: string) {
    const onSelect = vi.fn()
    const list = engine({ items: fruits, key: (x) => x, onSelect })
    list.setActive(start)
    const send = (key: string, init?: KeyboardEventInit & { keyCode?: number }) => {
      const event = press(key, init)
      list.onKeyDown(event)
      return event
    }
    return { list, onSelect, send }
  }

  it.each([
    ["ArrowDown moves down", "banana", "ArrowDown", {}, "cherry", true],
    ["ArrowDown wraps from the last to the first", "date", "ArrowDown", {}, "apple", true],
    ["ArrowUp wraps from the first to the last", "apple", "ArrowUp", {}, "date", true],
    ["ArrowDown from none goes to the first", undefined, "ArrowDown", {}, "apple", true],
    ["ArrowUp from none goes to the last", undefined, "ArrowUp", {}, "date", true],
    ["Home goes to the first", "cherry", "Home", {}, "apple", true],
    ["End goes to the last", "banana", "End", {}, "date", true],
    ["Tab moves to the next", "banana", "Tab", {}, "cherry", true],
    ["Tab on the last row leaves the list", "date", "Tab", {}, "date", false],
    ["Shift+Tab moves to the previous", "banana", "Tab", { shiftKey: true }, "apple", true],
    ["Shift+Tab on the first row leaves the list", "apple", "Tab", { shiftKey: true }, "apple", false],
    ["Tab with no active item leaves the list", undefined, "Tab", {}, undefined, false],
    ["Ctrl+N acts as ArrowDown", "date", "n", { ctrlKey: true }, "apple", true],
    ["Ctrl+P acts as ArrowUp", "banana", "p", { ctrlKey: true }, "apple", true],
    ["Ctrl+Alt+N does nothing", "banana", "n", { ctrlKey: true, altKey: true }, "banana", false],
    ["Ctrl+Meta+P does nothing", "banana", "p", { ctrlKey: true, metaKey: true }, "banana", false],
    ["Alt+ArrowDown is ignored", "banana", "ArrowDown", { altKey: true }, "banana", false],
    ["Meta+ArrowUp is ignored", "banana", "ArrowUp", { metaKey: true }, "banana", false],
    ["a typed letter is ignored", "banana", "x", {}, "banana", false],
  ] as const)("%s", (_name, start, key, init, expected, prevented) => {
    const { list, send } = keyed(start)
    const event = send(key, init)
    expect(list.active()).toBe(expected)
    expect(event.defaultPrevented).toBe(prevented)
  })

  it("Enter selects the active item", () => {
    const { onSelect, send } = keyed("cherry")
    const event = send("Enter")
    expect(onSelect).toHaveBeenCalledWith("cherry")
    expect(event.defaultPrevented).toBe(true)
  })

  it("Enter with no active item selects nothing", () => {
    const { onSelect, send } = keyed(undefined)
    send("Enter")
    expect(onSelect).not.toHaveBeenCalled()
  })

  it.each([
    ["isComposing", { isComposing: true }],
    ["keyCode 229", { keyCode: 229 }],
  ])("Enter is ignored while an input method is composing (%s)", (_name, init) => {
    const { onSelect, send } = keyed("cherry")
    const event = send("Enter", init)
    expect(onSelect).not.toHaveBeenCalled()
    expect(event.defaultPrevented).toBe(false)
  })
})
