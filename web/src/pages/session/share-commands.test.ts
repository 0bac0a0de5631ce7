import { describe, expect, it } from "vitest"
import { createShareCommands } from "./share-commands"

function setup(options: { shared?: string; answer?: () => Promise<{ data?: { share?: { url?: string } } }>; copies?: boolean; unshareFails?: boolean }) {
  const requests: string[] = []
  const copied: string[] = []
  const toasts: Array<{ variant: string; title: string }> = []
  const commands = createShareCommands({
    client: () => ({
      session: {
        share() {
          requests.push("share")
          return options.answer?.() ?? Promise.resolve({ data: { share: { url: "https://share.example/s/1" } } })
        },
        unshare() {
          requests.push("unshare")
          return options.unshareFails ? Promise.reject(new Error("no")) : Promise.resolve({})
        },
      },
    }),
    sessionID: () => "ses_1",
    shareUrl: () => options.shared,
    async copy(text) {
      if (options.copies === false) return false
      copied.push(text)
      return true
    },
    toast: (toast) => toasts.push({ variant: toast.variant, title: toast.title }),
    t: (key) => key,
  })
  return { commands, requests, copied, toasts }
}

describe("sharing a session", () => {
  it("copies the link of a shared session without a request", async () => {
    const { commands, requests, copied, toasts } = setup({ shared: "https://share.example/s/0" })
    await commands.share()
    expect(requests).toEqual([])
    expect(copied).toEqual(["https://share.example/s/0"])
    expect(toasts).toEqual([{ variant: "success", title: "session.share.copy.copied" }])
  })

  it("shares, then copies the new link", async () => {
    const { commands, requests, copied, toasts } = setup({})
    await commands.share()
    expect(requests).toEqual(["share"])
    expect(copied).toEqual(["https://share.example/s/1"])
    expect(toasts).toEqual([{ variant: "success", title: "toast.session.share.success.title" }])
  })

  it.each([
    { name: "a refused request", answer: () => Promise.reject(new Error("refused")) },
    { name: "an answer without a link", answer: () => Promise.resolve({ data: {} }) },
  ])("$name fails the share and copies nothing", async ({ answer }) => {
    const { commands, copied, toasts } = setup({ answer })
    await commands.share()
    expect(copied).toEqual([])
    expect(toasts).toEqual([{ variant: "error", title: "toast.session.share.failed.title" }])
  })

  it("says so when the clipboard refuses", async () => {
    const { commands, toasts } = setup({ copies: false })
    await commands.share()
    expect(toasts).toEqual([{ variant: "error", title: "toast.session.share.copyFailed.title" }])
  })

  it.each([
    { unshareFails: false, toast: { variant: "success", title: "toast.session.unshare.success.title" } },
    { unshareFails: true, toast: { variant: "error", title: "toast.session.unshare.failed.title" } },
  ])("unsharing (failing: $unshareFails) says how it went", async ({ unshareFails, toast }) => {
    const { commands, toasts } = setup({ shared: "https://share.example/s/0", unshareFails })
    await commands.unshare()
    expect(toasts).toEqual([toast])
  })
})
