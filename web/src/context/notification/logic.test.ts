import { base64Encode } from "@larkspan/ui/text"
import { describe, expect, it } from "vitest"
import {
  buildNotificationIndex,
  markViewed,
  NOTIFICATION_MAX_AGE_MS,
  type NotificationInput,
  type NotificationRecord,
  notificationFor,
  pruneNotifications,
  routeTarget,
} from "./logic"

const NOW = 1_800_000_000_000
const DIR = "/home/ana/larkspan"
const DIR_SEGMENT = base64Encode(DIR)

function record(session: string, patch: Partial<NotificationRecord> = {}): NotificationRecord {
  return { directory: DIR, time: NOW, viewed: false, type: "turn-complete", session, ...patch }
}

function input(patch: Partial<NotificationInput> & Pick<NotificationInput, "event">): NotificationInput {
  return {
    directory: DIR,
    session: (id) => ({ ses_parent: { title: "Fix the parser" }, ses_child: { title: "Sub", parentID: "ses_parent" } })[id],
    shown: {},
    settings: { notifyAgent: true, notifyErrors: true, soundAgent: "staplebops-01", soundErrors: "nope-03" },
    texts: { responseReady: "Response ready", sessionError: "Session error", errorFallback: "An error occurred" },
    now: NOW,
    ...patch,
  }
}

describe("notificationFor", () => {
  it("records a finished turn, plays the agent sound and notifies with a link to the session", () => {
    const outcome = notificationFor(input({ event: { type: "session.idle", properties: { sessionID: "ses_parent" } } }))
    expect(outcome).toEqual({
      record: record("ses_parent"),
      sound: "staplebops-01",
      notify: { title: "Response ready", body: "Fix the parser", href: `/${DIR_SEGMENT}/session/ses_parent` },
    })
  })

  it("skips sub-agents' sessions entirely", () => {
    for (const type of ["session.idle", "session.error"]) {
      expect(notificationFor(input({ event: { type, properties: { sessionID: "ses_child" } } }))).toBeUndefined()
    }
  })

  it("records the session on screen as viewed at birth, and still sounds and notifies", () => {
    const outcome = notificationFor(
      input({
        event: { type: "session.idle", properties: { sessionID: "ses_parent" } },
        shown: routeTarget(`/${DIR_SEGMENT}/session/ses_parent`),
      }),
    )
    expect(outcome?.record.viewed).toBe(true)
    expect(outcome?.sound).toBe("staplebops-01")
    expect(outcome?.notify).toBeDefined()
  })

  it("does not count another project's session with the same id as on screen", () => {
    const outcome = notificationFor(
      input({
        event: { type: "session.idle", properties: { sessionID: "ses_parent" } },
        shown: routeTarget(`/${base64Encode("/elsewhere")}/session/ses_parent`),
      }),
    )
    expect(outcome?.record.viewed).toBe(false)
  })

  it("uses the session id as body for a session the store does not hold", () => {
    const outcome = notificationFor(input({ event: { type: "session.idle", properties: { sessionID: "ses_unknown" } } }))
    expect(outcome?.notify?.body).toBe("ses_unknown")
  })

  it("sounds but does not notify when the setting is off", () => {
    const outcome = notificationFor(
      input({
        event: { type: "session.idle", properties: { sessionID: "ses_parent" } },
        settings: { notifyAgent: false, notifyErrors: false, soundAgent: "yup-01", soundErrors: "nope-01" },
      }),
    )
    expect(outcome?.sound).toBe("yup-01")
    expect(outcome?.notify).toBeUndefined()
  })

  it.each([
    {
      name: "no session: the session 'global' and the project's link",
      properties: { error: { name: "ProviderAuthError" } },
      session: "global",
      body: "An error occurred",
      href: `/${DIR_SEGMENT}`,
    },
    {
      name: "a text error in an unknown session is the body",
      properties: { sessionID: "ses_x", error: "quota exceeded" },
      session: "ses_x",
      body: "quota exceeded",
      href: `/${DIR_SEGMENT}/session/ses_x`,
    },
    {
      name: "a known session's title wins over the error",
      properties: { sessionID: "ses_parent", error: "quota exceeded" },
      session: "ses_parent",
      body: "Fix the parser",
      href: `/${DIR_SEGMENT}/session/ses_parent`,
    },
  ])("records an error: $name", ({ properties, session, body, href }) => {
    const outcome = notificationFor(input({ event: { type: "session.error", properties } }))
    expect(outcome?.record).toEqual({ ...record(session, { type: "error" }), error: properties.error })
    expect(outcome?.sound).toBe("nope-03")
    expect(outcome?.notify).toEqual({ title: "Session error", body, href })
  })

  it("ignores other events and an idle event without a session", () => {
    expect(notificationFor(input({ event: { type: "session.updated", properties: { sessionID: "ses_parent" } } }))).toBeUndefined()
    expect(notificationFor(input({ event: { type: "session.idle", properties: {} } }))).toBeUndefined()
  })
})

describe("pruneNotifications", () => {
  it("keeps the last 500 when one more is added", () => {
    const list = Array.from({ length: 501 }, (_, index) => record(`ses_${index}`, { time: NOW - 1000 + index }))
    const kept = pruneNotifications(list, NOW)
    expect(kept).toHaveLength(500)
    expect(kept[0]?.session).toBe("ses_1")
    expect(kept.at(-1)?.session).toBe("ses_500")
  })

  it("drops records older than 30 days even when fewer than 500 are stored", () => {
    const list = [
      record("old", { time: NOW - NOTIFICATION_MAX_AGE_MS - 1 }),
      record("edge", { time: NOW - NOTIFICATION_MAX_AGE_MS }),
      record("new"),
    ]
    expect(pruneNotifications(list, NOW).map((entry) => entry.session)).toEqual(["edge", "new"])
  })
})

describe("the notification index", () => {
  const list = [
    record("a"),
    record("a", { type: "error" }),
    record("a", { viewed: true }),
    record("b", { type: "error", viewed: true }),
    record("b"),
  ]

  it("counts unviewed records and whether one of them is an error", () => {
    const index = buildNotificationIndex(list)
    expect(index.get("a")).toEqual({ unseenCount: 2, unseenHasError: true })
    expect(index.get("b")).toEqual({ unseenCount: 1, unseenHasError: false })
    expect(index.get("c")).toBeUndefined()
  })

  it("markViewed clears one session's count and error mark and leaves others", () => {
    const viewed = markViewed(list, "a")
    const index = buildNotificationIndex(viewed)
    expect(index.get("a")).toBeUndefined()
    expect(index.get("b")).toEqual({ unseenCount: 1, unseenHasError: false })
    expect(viewed).toHaveLength(list.length)
  })
})

describe("routeTarget", () => {
  it.each([
    [`/${DIR_SEGMENT}/session/ses_1`, { directory: DIR, session: "ses_1" }],
    [`/${DIR_SEGMENT}/session`, { directory: DIR, session: undefined }],
    ["/", { directory: undefined, session: undefined }],
    ["/not*base64/session/ses_1", { directory: undefined, session: undefined }],
  ])("%s", (path, expected) => {
    expect(routeTarget(path)).toEqual(expected)
  })
})
