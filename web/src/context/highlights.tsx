// The `Highlights` context: after an update, the highlights of the releases between the version
// last used and the current one are shown once. The feed's host is a setting of the build; with
// none, only the version is remembered.

import { useDialog } from "@larkspan/ui/dialog"
import { createSimpleContext } from "@larkspan/ui/context/create-simple-context"
import { type Accessor, createEffect, createSignal, onCleanup } from "solid-js"
import { createStore } from "solid-js/store"
import { DialogReleaseNotes } from "../components/dialog-release-notes/dialog-release-notes"
import { type Highlight, parseChangelog, sliceHighlights } from "./highlights-feed"
import { persisted } from "./persist"
import { usePlatform } from "./platform"
import { useSettings } from "./settings"

export * from "./highlights-feed"

export const HIGHLIGHTS_KEY = "highlights.v1"
export const FEED_PATH = "/changelog.json"
/** The pause between reading the feed and opening the dialog. */
export const DIALOG_DELAY_MS = 500

export interface HighlightsValue {
  ready: Accessor<boolean>
  from: Accessor<string | undefined>
  to: Accessor<string | undefined>
  last: Accessor<string | undefined>
  markSeen(): void
}

/** The feed's address under a host ("https://example.org"), or none without a usable host. */
export function feedAddress(host: string | undefined): string | undefined {
  if (!host) return undefined
  try {
    const url = new URL(FEED_PATH, host)
    return url.protocol === "http:" || url.protocol === "https:" ? url.href : undefined
  } catch {
    return undefined
  }
}

export interface HighlightsOptions {
  /** Opens the dialog with the chosen highlights. */
  open?: (highlights: Highlight[]) => void
}

export function createHighlights(options: HighlightsOptions = {}): HighlightsValue {
  const platform = usePlatform()
  const settings = useSettings()
  const dialog = useDialog()
  const [record, setRecord, , ready] = persisted<{ version?: string }>(HIGHLIGHTS_KEY, createStore({}))
  const [from, setFrom] = createSignal<string>()
  const [to, setTo] = createSignal<string>()
  const open =
    options.open ?? ((highlights: Highlight[]) => dialog.show(() => <DialogReleaseNotes highlights={highlights} />))

  const last = () => (typeof record.version === "string" ? record.version : undefined)
  const markSeen = () => {
    if (platform.version) setRecord("version", platform.version)
  }

  const controller = new AbortController()
  let timer: ReturnType<typeof setTimeout> | undefined
  onCleanup(() => {
    controller.abort()
    if (timer !== undefined) clearTimeout(timer)
  })

  async function start(previous: string, current: string) {
    setFrom(previous)
    setTo(current)
    if (!settings.general.releaseNotes()) return markSeen()
    const address = feedAddress(platform.releaseFeed)
    if (!address) return markSeen()
    const fetcher = platform.fetch ? platform.fetch.bind(platform) : fetch
    let releases: ReturnType<typeof parseChangelog>
    try {
      const response = await fetcher(address, { headers: { Accept: "application/json" }, signal: controller.signal })
      if (!response.ok) return
      releases = parseChangelog(await response.json())
    } catch {
      // Unreachable, not JSON or aborted: the next start tries again.
      return
    }
    if (!releases?.length || controller.signal.aborted) return
    const highlights = sliceHighlights(releases, current, previous)
    if (highlights.length === 0) return markSeen()
    timer = setTimeout(() => {
      timer = undefined
      markSeen()
      open(highlights)
    }, DIALOG_DELAY_MS)
  }

  let started = false
  createEffect(() => {
    if (started || !ready() || !settings.ready() || !platform.version) return
    started = true
    const previous = last()
    const current = platform.version
    if (!previous) return markSeen()
    if (previous === current) return
    void start(previous, current)
  })

  return { ready, from, to, last, markSeen }
}

const context = createSimpleContext<HighlightsValue>({
  name: "Highlights",
  init: () => createHighlights(),
  gate: false,
})

export const HighlightsProvider = context.provider
export const useHighlights = context.use
