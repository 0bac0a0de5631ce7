import { cleanup, render } from "@solidjs/testing-library"
import { createMemoryHistory, MemoryRouter, Route, type RouteSectionProps, useParams } from "@solidjs/router"
import { type Component, createSignal, ErrorBoundary, Show, Suspense } from "solid-js"
import { afterEach, describe, expect, it } from "vitest"
import { lazyComponent } from "./lazy-component"

afterEach(cleanup)

/** A module whose load the test answers by hand; answered before it is asked for, it loads at once. */
function pendingModule<P extends Record<string, any>>(component: Component<P>) {
  let settleLoad: ((error?: unknown) => void) | undefined
  let ready = false
  let calls = 0
  const load = () => {
    calls++
    return new Promise<{ default: Component<P> }>((resolve, reject) => {
      if (ready) return resolve({ default: component })
      settleLoad = (error) => (error === undefined ? resolve({ default: component }) : reject(error))
    })
  }
  const answer = () => {
    ready = true
    settleLoad?.()
  }
  return { load, answer, fail: (error: unknown) => settleLoad?.(error), calls: () => calls }
}

const settle = async () => {
  for (let turn = 0; turn < 5; turn++) await new Promise((resolve) => setTimeout(resolve, 0))
}

describe("lazyComponent", () => {
  it("draws in every place once the code arrives, also when the first place that asked is gone", async () => {
    const module = pendingModule(() => <p data-page>page</p>)
    const Page = lazyComponent(module.load, { fallback: () => <i data-loading /> })
    const [first, setFirst] = createSignal(true)
    const view = render(() => (
      <Suspense fallback={<b data-suspended />}>
        <Show when={first()}>
          <Page />
        </Show>
        <Page />
      </Suspense>
    ))
    expect(view.container.querySelectorAll("[data-loading]")).toHaveLength(2)
    setFirst(false)
    module.answer()
    await settle()
    expect(view.container.querySelectorAll("[data-page]")).toHaveLength(1)
    expect(view.container.querySelector("[data-loading], [data-suspended]")).toBeNull()
    expect(module.calls()).toBe(1)
  })

  it("shows the last route's page whatever order navigations and code loads come in", async () => {
    // Seeded sequences of navigations between home and two projects' session pages, with the two
    // pages' code arriving in between. Solid's own lazy left some of these on a stale page or an
    // empty one for good: its load was dropped with the first route that drew it.
    for (let seed = 1; seed <= 60; seed++) {
      let state = seed
      const random = () => ((state = (state * 1103515245 + 12345) & 0x7fffffff) / 0x7fffffff)
      const home = pendingModule(() => <p data-page>home</p>)
      const session = pendingModule(() => {
        const params = useParams()
        return <p data-page>{`${params.dir}/${params.id ?? "-"}`}</p>
      })
      const answers = [home.answer, session.answer]
      const Home = lazyComponent(home.load, { fallback: () => <i data-loading /> })
      const Session = lazyComponent(session.load, { fallback: () => <i data-loading /> })
      const Project = (props: RouteSectionProps) => {
        const params = useParams()
        return (
          <Show when={params.dir} keyed>
            <section>{props.children}</section>
          </Show>
        )
      }
      const history = createMemoryHistory()
      const view = render(() => (
        <MemoryRouter history={history} root={(props) => <Suspense fallback={<b data-suspended />}>{props.children}</Suspense>}>
          <Route path="/" component={Home} />
          <Route path="/:dir" component={Project}>
            <Route path="/session/:id?" component={() => <Session />} />
          </Route>
        </MemoryRouter>
      ))
      const paths = ["/", "/a/session", "/b/session", "/a/session/1", "/b/session/2"]
      const steps: string[] = []
      let last = "/"
      for (let step = 0; step < 12; step++) {
        if (random() < 0.6) {
          last = paths[Math.floor(random() * paths.length)]!
          steps.push(last)
          history.set({ value: last })
        } else if (answers.length > 0) {
          steps.push("load")
          answers.shift()!()
        }
        for (let tick = Math.floor(random() * 3); tick >= 0; tick--) await new Promise((resolve) => setTimeout(resolve, 0))
      }
      for (const answer of answers) answer()
      await settle()
      const [, dir, , id] = last.split("/")
      const shown = view.container.querySelector("[data-page]")?.textContent
      expect({ steps, shown, waiting: !!view.container.querySelector("[data-loading], [data-suspended]") }).toEqual({
        steps,
        shown: dir ? `${dir}/${id ?? "-"}` : "home",
        waiting: false,
      })
      view.unmount()
    }
  })

  it("hands a failed load to the error boundary, and a later use loads again", async () => {
    const module = pendingModule(() => <p data-page>page</p>)
    const Page = lazyComponent(module.load)
    const [shown, setShown] = createSignal(true)
    const view = render(() => (
      <Show when={shown()}>
        <ErrorBoundary fallback={(error) => <p data-error>{String(error)}</p>}>
          <Page />
        </ErrorBoundary>
      </Show>
    ))
    module.fail(new Error("chunk missing"))
    await settle()
    expect(view.container.querySelector("[data-error]")?.textContent).toBe("Error: chunk missing")
    setShown(false)
    setShown(true)
    expect(module.calls()).toBe(2)
    module.answer()
    await settle()
    expect(view.container.querySelector("[data-page]")).not.toBeNull()
  })
})
