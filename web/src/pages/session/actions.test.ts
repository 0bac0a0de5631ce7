import { createRoot, createSignal } from "solid-js"
import { createStore } from "solid-js/store"
import { afterEach, describe, expect, it, vi } from "vitest"
import { type DirectoryStore, initialDirectoryStore } from "../../context/global-sync/types"
import type { PermissionRequest, Session } from "../../sdk"
import { createSessionActions, type SessionActionsClient } from "./actions"
import { createPageStores } from "./stores"

const session = (id: string, change: Partial<Session> = {}): Session => ({
  id,
  title: `title ${id}`,
  time: { created: 1, updated: 1 },
  ...change,
})

// Sorted by id as the store keeps them: a sub-agent session and an archived one sit between roots.
const LIST = [
  session("ses_a"),
  session("ses_b", { time: { created: 1, updated: 1, archived: 5 } }),
  session("ses_c"),
  session("ses_c1", { parentID: "ses_c" }),
  session("ses_c1a", { parentID: "ses_c1" }),
  session("ses_d", { parentID: "ses_a" }),
  session("ses_e"),
]

const request = (id: string): PermissionRequest => ({ id, sessionID: "ses_c", permission: "bash", patterns: ["ls"], metadata: {} })

interface Options {
  list?: Session[]
  open?: string
  client?: Partial<{ update: SessionActionsClient["session"]["update"]; delete: SessionActionsClient["session"]["delete"]; respond: SessionActionsClient["permission"]["respond"] }>
}

let dispose: (() => void) | undefined
afterEach(() => dispose?.())

function setup(options: Options = {}) {
  return createRoot((done) => {
    dispose = done
    const [data, set] = createStore<DirectoryStore>({ ...initialDirectoryStore(), session: structuredClone(options.list ?? LIST) })
    const [open, setOpen] = createSignal<string | undefined>(options.open ?? "ses_c")
    const [permission, setPermission] = createSignal<PermissionRequest | undefined>()
    const client = {
      session: {
        update: vi.fn(options.client?.update ?? (async () => ({ data: true }))),
        delete: vi.fn(options.client?.delete ?? (async () => ({ data: true }))),
      },
      permission: { respond: vi.fn(options.client?.respond ?? (async () => ({ data: true }))) },
    }
    const navigated: Array<string | undefined> = []
    const toasts: Array<{ title: string; description: string }> = []
    const stores = createPageStores()
    const actions = createSessionActions({
      client: () => client,
      data: () => data,
      set: () => set,
      stores,
      sessionID: open,
      permissionRequest: permission,
      navigateTo: (id) => navigated.push(id),
      t: (key) => ({ "common.requestFailed": "Request failed", "session.delete.failed.title": "Failed to delete session" })[key],
      toast: (toast) => toasts.push({ title: toast.title, description: toast.description }),
      now: () => 42,
    })
    const ids = () => data.session.map((entry) => entry.id)
    return { actions, client, data, ids, navigated, toasts, stores, setOpen, setPermission }
  })
}

const serverError = (message: string) => ({ name: "UnknownError", data: { message } })

describe("archiving", () => {
  it.each([
    ["a root session goes to the next root, past sub-agent sessions", "ses_c", LIST, "ses_e"],
    ["the last root goes to the previous root", "ses_e", LIST, "ses_c"],
    ["a neighbour is never an archived session", "ses_a", LIST, "ses_c"],
    ["a sub-agent session goes to its parent", "ses_c1", LIST, "ses_c"],
    ["the only session goes to the new-session page", "ses_a", [session("ses_a")], undefined],
  ])("%s", async (_name, id, list, landing) => {
    const page = setup({ list, open: id })
    await page.actions.archiveSession(id)
    expect(page.client.session.update).toHaveBeenCalledWith({ sessionID: id, time: { archived: 42 } })
    expect(page.ids()).not.toContain(id)
    expect(page.navigated).toEqual([landing])
  })

  it("stays on the open session when another one is archived, and ignores an unknown one", async () => {
    const page = setup({ open: "ses_a" })
    await page.actions.archiveSession("ses_e")
    await page.actions.archiveSession("ses_unknown")
    expect(page.navigated).toEqual([])
    expect(page.client.session.update).toHaveBeenCalledTimes(1)
  })

  it("moves on only when the archived session is still open when the answer comes", async () => {
    let answer!: () => void
    const page = setup({ client: { update: () => new Promise((resolve) => (answer = () => resolve({ data: true }))) } })
    const pending = page.actions.archiveSession("ses_c")
    page.setOpen("ses_a")
    answer()
    await pending
    expect(page.navigated).toEqual([])
    expect(page.ids()).not.toContain("ses_c")
  })

  it("shows the server's message and keeps the list when it fails", async () => {
    const page = setup({ client: { update: async () => Promise.reject(serverError("disk full")) } })
    await page.actions.archiveSession("ses_c")
    expect(page.toasts).toEqual([{ title: "Request failed", description: "disk full" }])
    expect(page.ids()).toEqual(LIST.map((entry) => entry.id))
    expect(page.navigated).toEqual([])
  })
})

describe("deleting", () => {
  it("removes the session with its sub-sessions and their sub-sessions, then moves on", async () => {
    const page = setup()
    expect(await page.actions.deleteSession("ses_c")).toBe(true)
    expect(page.ids()).toEqual(["ses_a", "ses_b", "ses_d", "ses_e"])
    expect(page.navigated).toEqual(["ses_e"])
  })

  it.each([
    ["a failed request", async () => Promise.reject(serverError("locked")), "locked"],
    ["an answer of false", async () => ({ data: false }), "Request failed"],
  ])("%s toasts, answers false and leaves the list", async (_name, remove, description) => {
    const page = setup({ client: { delete: remove } })
    expect(await page.actions.deleteSession("ses_c")).toBe(false)
    expect(page.toasts).toEqual([{ title: "Failed to delete session", description }])
    expect(page.ids()).toEqual(LIST.map((entry) => entry.id))
    expect(page.navigated).toEqual([])
  })

  it("answers false for a session the store does not know, without a request", async () => {
    const page = setup()
    expect(await page.actions.deleteSession("ses_zzz")).toBe(false)
    expect(page.client.session.delete).not.toHaveBeenCalled()
  })
})

describe("title editing", () => {
  it.each([
    ["a blank draft", "   "],
    ["the unchanged title", " title ses_c "],
  ])("%s closes the editor without a request", async (_name, draft) => {
    const page = setup()
    page.actions.openTitleEditor()
    expect(page.stores.title.draft).toBe("title ses_c")
    page.stores.setTitle("draft", draft)
    await page.actions.saveTitleEditor()
    expect(page.client.session.update).not.toHaveBeenCalled()
    expect(page.stores.title.editing).toBe(false)
  })

  it("saves a new title into the list and closes", async () => {
    const page = setup()
    page.actions.openTitleEditor()
    page.stores.setTitle("draft", "  Fix the parser ")
    await page.actions.saveTitleEditor()
    expect(page.client.session.update).toHaveBeenCalledWith({ sessionID: "ses_c", title: "Fix the parser" })
    expect(page.data.session.find((entry) => entry.id === "ses_c")?.title).toBe("Fix the parser")
    expect(page.stores.title).toMatchObject({ editing: false, saving: false })
  })

  it("keeps the editor open with the draft when saving fails", async () => {
    const page = setup({ client: { update: async () => Promise.reject(new Error("offline")) } })
    page.actions.openTitleEditor()
    page.stores.setTitle("draft", "New name")
    await page.actions.saveTitleEditor()
    expect(page.stores.title).toMatchObject({ editing: true, saving: false, draft: "New name" })
    expect(page.toasts).toEqual([{ title: "Request failed", description: "offline" }])
    expect(page.data.session.find((entry) => entry.id === "ses_c")?.title).toBe("title ses_c")
  })
})

describe("answering a permission request", () => {
  it("sends one answer for a double click, and takes answers again for a new request", async () => {
    const answers: Array<() => void> = []
    const page = setup({ client: { respond: () => new Promise((resolve) => answers.push(() => resolve({}))) } })
    page.setPermission(request("per_1"))
    void page.actions.decide("once")
    void page.actions.decide("once")
    expect(page.client.permission.respond).toHaveBeenCalledTimes(1)
    expect(page.client.permission.respond).toHaveBeenCalledWith({ sessionID: "ses_c", permissionID: "per_1", response: "once" })
    expect(page.stores.page.responding).toBe(true)

    page.setPermission(request("per_2"))
    expect(page.stores.page.responding).toBe(false)
    void page.actions.decide("reject")
    expect(page.client.permission.respond).toHaveBeenCalledTimes(2)
    answers.forEach((answer) => answer())
  })

  it("toasts a failure and lets the user answer again", async () => {
    const page = setup({ client: { respond: async () => Promise.reject(serverError("gone")) } })
    page.setPermission(request("per_1"))
    await page.actions.decide("always")
    expect(page.toasts).toEqual([{ title: "Request failed", description: "gone" }])
    expect(page.stores.page.responding).toBe(false)
  })

  it("does nothing without a pending request", async () => {
    const page = setup()
    await page.actions.decide("once")
    expect(page.client.permission.respond).not.toHaveBeenCalled()
  })
})
