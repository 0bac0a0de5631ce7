import { DialogProvider } from "@larkspan/ui/dialog"
import { render, waitFor } from "@solidjs/testing-library"
import { describe, expect, it, vi } from "vitest"
import {
  createHighlights,
  DIALOG_DELAY_MS,
  feedAddress,
  HIGHLIGHTS_KEY,
  type Highlight,
  type HighlightsValue,
  normalizeVersion,
  parseChangelog,
  parseRelease,
  type Release,
  sliceHighlights,
} from "./highlights"
import { LanguageProvider, memoryRecord } from "./language"
import { type Platform, PlatformProvider } from "./platform"
import { fakePlatform, fakeStorage } from "./platform.fake"
import { SettingsProvider } from "./settings"

const item = (title: string, extra: Record<string, unknown> = {}) => ({ title, description: `${title} text`, ...extra })
const release = (tag: string, ...titles: string[]) => ({
  tag,
  highlights: [{ source: "desktop", items: titles.map((title) => item(title)) }],
})

describe("the feed parsers", () => {
  it("reads a release's desktop groups, items or the group itself, and drops what is invalid", () => {
    const parsed = parseRelease({
      tag_name: " v1.2.0 ",
      highlights: [
        { source: "Desktop app", items: [item("A"), { title: "no description" }, item("B", { media: { type: "gif", src: "https://x/y.gif" } })] },
        { source: "web", items: [item("web only")] },
        { source: "DESKTOP", ...item("C", { shortDescription: "short", description: undefined }) },
        "not a group",
      ],
    })
    expect(parsed).toEqual({
      tag: "v1.2.0",
      highlights: [
        { title: "A", description: "A text" },
        { title: "B", description: "B text" },
        { title: "C", description: "short" },
      ],
    })
  })

  it.each([
    ["an image by src", { type: "image", src: "https://cdn.example/a.png" }, { type: "image", src: "https://cdn.example/a.png", alt: "T" }],
    ["a video by url, any case", { type: "VIDEO", url: "http://127.0.0.1:9/v.mp4" }, { type: "video", src: "http://127.0.0.1:9/v.mp4", alt: "T" }],
    ["a script address", { type: "image", src: "javascript:alert(1)" }, undefined],
    ["a page-relative address", { type: "image", src: "/assets/logo.svg" }, undefined],
    ["an unknown type", { type: "audio", src: "https://a/b.mp3" }, undefined],
    ["no address", { type: "image" }, undefined],
  ])("media: %s", (_, media, expected) => {
    const [highlight] = parseRelease({ tag: "1", highlights: [{ source: "desktop", ...item("T", { media }) }] })!.highlights
    expect(highlight?.media).toEqual(expected)
  })

  it.each([
    ["a list", [release("1.0.1", "A"), 7, release("1.0.0", "B")], ["1.0.1", "1.0.0"]],
    ["an object with releases", { releases: [release("2", "A")] }, ["2"]],
    ["numbers as tags", [{ name: 3, highlights: [] }], ["3"]],
  ])("changelog from %s", (_, json, tags) => {
    expect(parseChangelog(json)?.map((entry) => entry.tag)).toEqual(tags)
  })

  it.each([null, "text", { releases: "no" }, 5])("no changelog from %j", (json) => expect(parseChangelog(json)).toBeUndefined())

  it.each([
    [" v1.2 ", "1.2"],
    ["V3", "3"],
    ["  ", undefined],
    ["v", undefined],
  ])("normalizeVersion(%j)", (text, expected) => expect(normalizeVersion(text)).toBe(expected))
})

describe("sliceHighlights", () => {
  const feed = (parseChangelog([
    release("v1.1.53", "53a", "53b"),
    release("1.1.52", "52a", "53a"),
    release("1.1.51", "51a", "51b", "51c"),
    release("v1.1.50", "50a"),
  ]) ?? []) as Release[]
  const titles = (list: Highlight[]) => list.map((entry) => entry.title)

  it.each([
    ["an update across three releases, capped at five, repeats dropped", "1.1.53", "1.1.50", ["53a", "53b", "52a", "51a", "51b"]],
    ["one release", "1.1.53", "1.1.52", ["53a", "53b"]],
    ["a current version missing from the feed starts at the newest", "1.1.99", "1.1.52", ["53a", "53b"]],
    ["a previous version missing from the feed runs to the end", "1.1.51", "0.9", ["51a", "51b", "51c", "50a"]],
    ["tags with a leading v match plain versions", "v1.1.51", "v1.1.50", ["51a", "51b", "51c"]],
    ["the same version gives nothing", "1.1.52", "1.1.52", []],
  ])("%s", (_, current, previous, expected) => expect(titles(sliceHighlights(feed, current, previous))).toEqual(expected))
})

describe("feedAddress", () => {
  it.each([
    ["https://notes.example", "https://notes.example/changelog.json"],
    ["http://127.0.0.1:4100/", "http://127.0.0.1:4100/changelog.json"],
    ["", undefined],
    [undefined, undefined],
    ["file:///etc", undefined],
    ["not a host", undefined],
  ])("%j", (host, expected) => expect(feedAddress(host)).toBe(expected))
})

describe("the start effect", () => {
  const FEED = [release("1.1.53", "New"), release("1.1.52", "Old")]

  async function start(options: {
    stored?: string
    releaseNotes?: boolean
    feed?: Partial<Platform>["fetch"]
    host?: string
  }) {
    const fetch = vi.fn(options.feed ?? (async () => new Response(JSON.stringify(FEED))))
    const platform = fakePlatform({ version: "1.1.53", fetch, releaseFeed: options.host ?? "https://notes.example" })
    platform.files.set(
      "default.dat",
      fakeStorage({
        "settings.v3": JSON.stringify({ general: { releaseNotes: options.releaseNotes ?? true } }),
        ...(options.stored ? { [HIGHLIGHTS_KEY]: JSON.stringify({ version: options.stored }) } : {}),
      }),
    )
    const open = vi.fn()
    let value!: HighlightsValue
    const Probe = () => {
      value = createHighlights({ open })
      return null
    }
    render(() => (
      <PlatformProvider value={platform}>
        <LanguageProvider record={memoryRecord("en")}>
          <DialogProvider>
            <SettingsProvider>
              <Probe />
            </SettingsProvider>
          </DialogProvider>
        </LanguageProvider>
      </PlatformProvider>
    ))
    await waitFor(() => expect(value.ready()).toBe(true))
    const stored = () => JSON.parse(platform.storage().data.get(HIGHLIGHTS_KEY) ?? "{}").version
    return { value, fetch, open, stored }
  }

  it("stores the version on the first run and shows nothing", async () => {
    const { fetch, open, stored } = await start({})
    await waitFor(() => expect(stored()).toBe("1.1.53"))
    expect(fetch).not.toHaveBeenCalled()
    expect(open).not.toHaveBeenCalled()
  })

  it("shows the new release's notes after an update, then marks them seen", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true })
    try {
      const { value, fetch, open, stored } = await start({ stored: "1.1.52" })
      await waitFor(() => expect(fetch).toHaveBeenCalledTimes(1))
      expect(fetch.mock.calls[0]?.[0]).toBe("https://notes.example/changelog.json")
      expect(value.from()).toBe("1.1.52")
      expect(value.to()).toBe("1.1.53")
      await vi.advanceTimersByTimeAsync(DIALOG_DELAY_MS)
      await waitFor(() => expect(open).toHaveBeenCalledWith([{ title: "New", description: "New text" }]))
      expect(stored()).toBe("1.1.53")
    } finally {
      vi.useRealTimers()
    }
  })

  it.each([
    ["switched off: seen without a request", { releaseNotes: false }, "1.1.53", false],
    ["no feed host in this build: seen without a request", { host: "" }, "1.1.53", false],
    ["an unreachable feed: tried again next time", { feed: () => Promise.reject(new TypeError("offline")) }, "1.1.52", true],
    ["a failed answer: tried again next time", { feed: async () => new Response("", { status: 503 }) }, "1.1.52", true],
    ["an answer that is not JSON: tried again next time", { feed: async () => new Response("<html>") }, "1.1.52", true],
  ] as const)("%s", async (_, options, version, requested) => {
    const { fetch, open, stored } = await start({ stored: "1.1.52", ...options })
    await waitFor(() => expect(stored()).toBe(version))
    await new Promise((resolve) => setTimeout(resolve, DIALOG_DELAY_MS + 50))
    expect(fetch.mock.calls.length > 0).toBe(requested)
    expect(open).not.toHaveBeenCalled()
    expect(stored()).toBe(version)
  })
})
