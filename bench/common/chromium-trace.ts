// A Chromium performance trace of part of a benchmark, written as a trace file a profiler opens.
import { writeFileSync } from "node:fs"
import type { BrowserContext, Page } from "playwright-core"

const TIMELINE_CATEGORIES = [
  "devtools.timeline",
  "disabled-by-default-devtools.timeline",
  "disabled-by-default-devtools.timeline.frame",
  "v8.execute",
]

/**
 * Starts tracing `page` when `path` is set, with the timeline's categories and `extra`; the
 * returned function ends the trace and writes it to `path`. Without a path both do nothing.
 */
export async function startTrace(
  context: BrowserContext,
  page: Page,
  path: string | undefined,
  extra: readonly string[] = [],
): Promise<() => Promise<void>> {
  if (!path) return async () => {}
  const cdp = await context.newCDPSession(page)
  const traceEvents: unknown[] = []
  cdp.on("Tracing.dataCollected", (event) => traceEvents.push(...event.value))
  await cdp.send("Tracing.start", { categories: [...TIMELINE_CATEGORIES, ...extra].join(","), transferMode: "ReportEvents" })
  return async () => {
    const complete = new Promise((resolve) => cdp.once("Tracing.tracingComplete", resolve))
    await cdp.send("Tracing.end")
    await complete
    writeFileSync(path, JSON.stringify({ traceEvents }))
  }
}
