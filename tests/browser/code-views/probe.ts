// What the web view offers the code views, measured in the page itself.

import { getWorkerPool } from "@larkspan/ui/code"

export interface Probe {
  moduleWorker: boolean | string
  lightDark: boolean
  colorMixLab: boolean
  relativeColor: boolean
  highlightApi: boolean
  shadowGetSelection: boolean
  getComposedRanges: boolean
}

export async function probeFeatures(): Promise<Probe> {
  let moduleWorker: boolean | string
  try {
    const pool = getWorkerPool("unified")
    await Promise.race([
      pool?.initialize(),
      new Promise((_, reject) => setTimeout(() => reject(new Error("timed out")), 10_000)),
    ])
    moduleWorker = pool?.isInitialized() === true && pool.isWorkingPool()
  } catch (error) {
    moduleWorker = String(error)
  }
  const supports = (value: string) => CSS.supports("color", value)
  return {
    moduleWorker,
    lightDark: supports("light-dark(red, blue)"),
    colorMixLab: supports("color-mix(in lab, red 50%, blue)"),
    relativeColor: supports("rgb(from red r g b / 0.5)"),
    highlightApi: "Highlight" in globalThis && "highlights" in CSS,
    shadowGetSelection: typeof (ShadowRoot.prototype as { getSelection?: unknown }).getSelection === "function",
    getComposedRanges: typeof (Selection.prototype as { getComposedRanges?: unknown }).getComposedRanges === "function",
  }
}
