// The health of every server the dialog lists: all checked at once when the dialog opens, when
// the list changes and every 10 s while it is open. Each pass replaces the whole map.

import { type Accessor, createEffect, createSignal, on, onCleanup } from "solid-js"
import type { FetchLike } from "../../sdk"
import { HEALTH_INTERVAL } from "../../context/server"
import { checkServerHealth, type HealthResult } from "../../context/server-health"

export type HealthMap = Record<string, HealthResult>

export function createHealthMap(urls: Accessor<readonly string[]>, fetch: FetchLike): Accessor<HealthMap> {
  const [map, setMap] = createSignal<HealthMap>({})

  createEffect(
    on(urls, (list) => {
      let alive = true
      const pass = async () => {
        const results = await Promise.all(list.map((url) => checkServerHealth(url, fetch)))
        if (alive) setMap(Object.fromEntries(list.map((url, index) => [url, results[index]!])))
      }
      void pass()
      const timer = setInterval(() => void pass(), HEALTH_INTERVAL)
      onCleanup(() => {
        alive = false
        clearInterval(timer)
      })
    }),
  )

  return map
}

/** "healthy", "unhealthy" or "unknown", for the status dot. */
export function healthState(result: HealthResult | undefined): "healthy" | "unhealthy" | "unknown" {
  if (!result) return "unknown"
  return result.healthy ? "healthy" : "unhealthy"
}
