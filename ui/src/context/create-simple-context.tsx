import { createContext, type JSX, Show, useContext } from "solid-js"

export interface SimpleContextOptions<T, Props> {
  /** Names the context in the error of a `use` outside its provider. */
  name: string
  /** Called once per provider with the provider's properties; returns the offered value. */
  init: (props: Props) => T
  /** Hold the children back until the value is ready (default on). */
  gate?: boolean
}

export interface SimpleContext<T, Props> {
  provider: (props: Props & { children?: JSX.Element }) => JSX.Element
  use: () => T
}

/**
 * Whether a context value lets its subtree render: a value without a `ready` member is
 * ready at once, a function `ready` is called (reactively), any other `ready` counts by
 * its truth.
 */
export function isReady(value: unknown): boolean {
  if (value === null || (typeof value !== "object" && typeof value !== "function")) return true
  if (!("ready" in value)) return true
  const ready = (value as { ready: unknown }).ready
  return typeof ready === "function" ? Boolean(ready()) : Boolean(ready)
}

/**
 * Makes an application context: a provider that calls `init` once and offers its value,
 * and a `use` that returns the nearest provider's value or fails naming the context.
 */
export function createSimpleContext<T, Props extends object = object>(
  options: SimpleContextOptions<T, Props>,
): SimpleContext<T, Props> {
  // The value is boxed so that a provider whose `init` returns `undefined` still counts as present.
  const Context = createContext<{ value: T }>()
  const gate = options.gate ?? true

  function provider(props: Props & { children?: JSX.Element }) {
    const value = options.init(props)
    return (
      <Context.Provider value={{ value }}>
        {gate ? <Show when={isReady(value)}>{props.children}</Show> : props.children}
      </Context.Provider>
    )
  }

  function use(): T {
    const box = useContext(Context)
    if (!box) throw new Error(`${options.name} context must be used within a context provider`)
    return box.value
  }

  return { provider, use }
}
