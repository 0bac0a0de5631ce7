// Components whose code loads on first use without suspending anything.
//
// Solid's `lazy` keeps its load in a resource owned by the first place that draws the component,
// and reads it under the nearest suspense boundary. When that first place is dropped while the
// code still loads (a route left within a navigation's transition, or a transition that commits
// the place's disposal), the resource is dropped with it: the places still waiting on it never
// draw, and a boundary whose fallback was switched on inside the transition keeps it on for good.
// Here the load belongs to the module and its outcome to one signal that no owner can drop.

import { type Component, createMemo, createSignal, type JSX, untrack } from "solid-js"

export interface LazyComponent<P extends Record<string, any>> {
  (props: P): JSX.Element
  /** Starts loading the code (once); resolves with the component. */
  preload(): Promise<Component<P>>
}

export interface LazyComponentOptions {
  /** Drawn until the code is there; nothing by default. */
  fallback?: () => JSX.Element
  /**
   * Names the load in the page's performance marks (`<name>:load-start`, `<name>:load-end`), so a
   * slow or stuck load can be told apart from slow drawing.
   */
  name?: string
}

export function lazyComponent<P extends Record<string, any>>(
  load: () => Promise<{ default: Component<P> }>,
  options: LazyComponentOptions = {},
): LazyComponent<P> {
  const [loaded, setLoaded] = createSignal<{ component: Component<P> }>()
  const [failed, setFailed] = createSignal<{ error: unknown }>()
  let pending: Promise<Component<P>> | undefined

  const mark = (step: string) => {
    if (options.name && typeof performance?.mark === "function") performance.mark(`${options.name}:${step}`)
  }

  function preload() {
    if (pending) return pending
    setFailed(undefined)
    mark("load-start")
    const current = load().then(
      (module) => {
        mark("load-end")
        setLoaded({ component: module.default })
        return module.default
      },
      (error: unknown) => {
        mark("load-failed")
        // A later use tries again (the file may be back after an update or a reconnect).
        if (pending === current) pending = undefined
        setFailed({ error })
        throw error
      },
    )
    pending = current
    return current
  }

  function Lazy(props: P): JSX.Element {
    if (!untrack(loaded)) preload().catch(() => undefined)
    return createMemo(() => {
      const failure = failed()
      // The nearest error boundary shows a load that failed, as for any other fault in drawing.
      if (failure && !loaded()) throw failure.error
      const current = loaded()
      if (!current) return options.fallback?.()
      return untrack(() => current.component(props))
    }) as unknown as JSX.Element
  }
  Lazy.preload = preload
  return Lazy
}
