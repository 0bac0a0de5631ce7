// In-page measurement: from a key's keydown (seen first, in the capture phase) to the paint of the
// frame in which the editor changed: a message posted from that frame's animation-frame callback
// runs once the frame has been painted.

/** Installs the listeners; each typed key adds its time to `window.promptBench`. */
export const INSTALL_KEY_TIMING = `
const editor = document.querySelector(args[0])
window.promptBench = []
let started = 0
document.addEventListener("keydown", () => (started = performance.now()), true)
editor.addEventListener("input", () => {
  const from = started
  requestAnimationFrame(() => {
    const channel = new MessageChannel()
    channel.port1.onmessage = () => window.promptBench.push(performance.now() - from)
    channel.port2.postMessage(null)
  })
})
`

export function percentile(values: number[], p: number): number {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil((p / 100) * sorted.length) - 1))]!
}

export function summary(label: string, times: number[], target: number): string {
  const fixed = (value: number) => value.toFixed(1)
  const p95 = percentile(times, 95)
  return `${label}: ${times.length} samples, median ${fixed(percentile(times, 50))} ms, p95 ${fixed(p95)} ms (target ${target} ms: ${p95 <= target ? "met" : "not met"}), max ${fixed(Math.max(...times))} ms`
}
