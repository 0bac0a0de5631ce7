// What the web view offers the code views, measured in the page itself: presence, and for the
// selection and highlight APIs whether they work inside a shadow root.

import { getWorkerPool } from "@larkspan/ui/code"

export interface Probe {
  moduleWorker: boolean | string
  lightDark: boolean
  colorMixLab: boolean
  relativeColor: boolean
  highlightApi: boolean
  highlightInShadow: boolean | string
  shadowGetSelection: boolean
  getComposedRanges: boolean
  composedRangeInShadow: boolean | string
  windowRangeInShadow: boolean
}

async function probeWorkers(): Promise<boolean | string> {
  try {
    const pool = getWorkerPool("unified")
    await Promise.race([
      pool?.initialize(),
      new Promise((_, reject) => setTimeout(() => reject(new Error("timed out")), 10_000)),
    ])
    return pool?.isInitialized() === true && pool.isWorkingPool()
  } catch (error) {
    return String(error)
  }
}

/** Selects text inside a scratch shadow root and reads it back the ways the views do. */
function probeShadowSelection() {
  const host = document.createElement("div")
  document.body.appendChild(host)
  const root = host.attachShadow({ mode: "open" })
  root.innerHTML = "<p>first line</p><p>second line</p>"
  const [first, second] = Array.from(root.querySelectorAll("p")).map((p) => p.firstChild as Text)
  const selection = window.getSelection()
  let composedRangeInShadow: boolean | string = false
  let windowRangeInShadow = false
  let highlightInShadow: boolean | string = false
  try {
    selection?.setBaseAndExtent(first as Text, 2, second as Text, 3)
    const composed = (selection as unknown as { getComposedRanges?: (o: unknown) => StaticRange[] }).getComposedRanges
    if (typeof composed === "function") {
      const ranges = composed.call(selection, { shadowRoots: [root] })
      composedRangeInShadow = ranges[0] !== undefined && root.contains(ranges[0].startContainer)
    }
    const range = selection && selection.rangeCount > 0 ? selection.getRangeAt(0) : undefined
    windowRangeInShadow = range !== undefined && root.contains(range.startContainer)
    const Highlight = (globalThis as { Highlight?: new (...r: Range[]) => unknown }).Highlight
    const registry = (CSS as unknown as { highlights?: Map<string, unknown> }).highlights
    if (Highlight && registry) {
      const marked = document.createRange()
      marked.setStart(first as Text, 0)
      marked.setEnd(first as Text, 5)
      registry.set("probe", new Highlight(marked))
      highlightInShadow = registry.has("probe")
      registry.delete("probe")
    }
  } catch (error) {
    composedRangeInShadow = String(error)
  } finally {
    selection?.removeAllRanges()
    host.remove()
  }
  return { composedRangeInShadow, windowRangeInShadow, highlightInShadow }
}

export async function probeFeatures(): Promise<Probe> {
  const supports = (value: string) => CSS.supports("color", value)
  return {
    moduleWorker: await probeWorkers(),
    lightDark: supports("light-dark(red, blue)"),
    colorMixLab: supports("color-mix(in lab, red 50%, blue)"),
    relativeColor: supports("rgb(from red r g b / 0.5)"),
    highlightApi: "Highlight" in globalThis && "highlights" in CSS,
    shadowGetSelection: typeof (ShadowRoot.prototype as { getSelection?: unknown }).getSelection === "function",
    getComposedRanges: typeof (Selection.prototype as { getComposedRanges?: unknown }).getComposedRanges === "function",
    ...probeShadowSelection(),
  }
}
