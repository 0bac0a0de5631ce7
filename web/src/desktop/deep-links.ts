// The deep-link hub: gathers links from the deep-link plug-in's event, the shell's start-up list
// and the plug-in's current links, drops repeats within three seconds, and hands new links to
// the interface through `__FERNCAST__.deepLinks` and two window events.

import { shellCommands } from "./bindings"
import { ferncastGlobal, plugin, quietly } from "./native"

export const REPEAT_WINDOW_MS = 3_000
export const STARTUP_POLL_MS = 1_000
export const DEEP_LINK_EVENTS = ["larkspan:deep-link", "ferncast:deep-link"] as const
const SCHEMES = ["larkspan://", "ferncast://"]

/**
 * Remembers each trimmed link with the time it was last passed on. Returns the links of a batch
 * that were not passed on in the last three seconds, as they arrived (untrimmed).
 */
export function createDeepLinkFilter(now: () => number = Date.now) {
  const seen = new Map<string, number>()
  return (urls: readonly string[]): string[] => {
    const time = now()
    for (const [url, at] of seen) if (time - at > REPEAT_WINDOW_MS) seen.delete(url)
    const fresh: string[] = []
    for (const url of urls) {
      const trimmed = url.trim()
      if (!trimmed) continue
      const at = seen.get(trimmed)
      if (at !== undefined && time - at <= REPEAT_WINDOW_MS) continue
      seen.set(trimmed, time)
      fresh.push(url)
    }
    return fresh
  }
}

/** Brings the main window forward; each step's failure is ignored. */
export async function revealWindow(): Promise<void> {
  const current = await quietly(async () => plugin("window").getCurrent(), undefined)
  if (!current) return
  await quietly(() => current.show(), undefined)
  await quietly(() => current.unminimize(), undefined)
  await quietly(() => current.setFocus(), undefined)
}

/** Reveals the window, queues the links on `__FERNCAST__.deepLinks` and tells the interface. */
export function emitDeepLinks(urls: string[]): void {
  void revealWindow()
  const global = ferncastGlobal()
  global.deepLinks ??= []
  global.deepLinks.push(...urls)
  for (const name of DEEP_LINK_EVENTS) window.dispatchEvent(new CustomEvent(name, { detail: { urls: [...urls] } }))
}

export interface DeepLinkSources {
  subscribe(handler: (urls: string[]) => void): Promise<unknown>
  startup(): Promise<string[]>
  current(): Promise<string[] | null>
}

export const nativeSources: DeepLinkSources = {
  subscribe: (handler) => plugin("deep-link").onOpenUrl(handler),
  startup: () => shellCommands.getStartupDeepLinks(),
  current: () => plugin("deep-link").getCurrent(),
}

export interface DeepLinkHubOptions {
  sources?: DeepLinkSources
  emit?: (urls: string[]) => void
  now?: () => number
}

/** Starts the hub; the returned function stops the poll and the subscription. */
export function listenForDeepLinks(options: DeepLinkHubOptions = {}): () => void {
  const sources = options.sources ?? nativeSources
  const emit = options.emit ?? emitDeepLinks
  const unique = createDeepLinkFilter(options.now)
  let stopped = false
  let unlisten: (() => void) | undefined

  const emitUnique = (urls: unknown) => {
    if (stopped || !Array.isArray(urls)) return
    const fresh = unique(urls.filter((url): url is string => typeof url === "string"))
    if (fresh.length > 0) emit(fresh)
  }

  const pullStartup = async () => {
    const urls = await quietly(() => sources.startup(), [])
    if (urls && urls.length > 0) emitUnique(urls)
  }

  void quietly(async () => {
    const remove = await sources.subscribe(emitUnique)
    if (typeof remove !== "function") return
    if (stopped) remove()
    else unlisten = remove as () => void
  }, undefined)

  void (async () => {
    await pullStartup()
    const current = (await quietly(() => sources.current(), null)) ?? []
    const ours = current.filter((url) => typeof url === "string" && SCHEMES.some((s) => url.toLowerCase().startsWith(s)))
    if (ours.length > 0) emitUnique(ours)
  })()

  const poll = setInterval(() => void pullStartup(), STARTUP_POLL_MS)
  return () => {
    stopped = true
    clearInterval(poll)
    unlisten?.()
  }
}
