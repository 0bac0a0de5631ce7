// Sharing a session: the server makes a public link, which is copied to the clipboard; a session
// that is already shared copies its link without asking the server again.

export interface ShareClient {
  session: {
    share(args: { sessionID: string }): Promise<{ data?: { share?: { url?: string } } | undefined }>
    unshare(args: { sessionID: string }): Promise<unknown>
  }
}

type ShareKey =
  | "session.share.copy.copied"
  | "toast.session.share.success.title"
  | "toast.session.share.success.description"
  | "toast.session.share.copyFailed.title"
  | "toast.session.share.failed.title"
  | "toast.session.share.failed.description"
  | "toast.session.unshare.success.title"
  | "toast.session.unshare.success.description"
  | "toast.session.unshare.failed.title"
  | "toast.session.unshare.failed.description"

export interface ShareCommandsDeps {
  client(): ShareClient
  sessionID(): string | undefined
  /** The share link of the session as the store holds it. */
  shareUrl(): string | undefined
  /** Writes text to the clipboard; answers whether it was written. */
  copy(text: string): Promise<boolean>
  toast(options: { variant: "success" | "error"; title: string; description?: string }): void
  t(key: ShareKey): string
}

export function createShareCommands(deps: ShareCommandsDeps) {
  async function copyLink(url: string, alreadyShared: boolean) {
    if (!(await deps.copy(url))) {
      deps.toast({ variant: "error", title: deps.t("toast.session.share.copyFailed.title") })
      return
    }
    deps.toast({
      variant: "success",
      title: deps.t(alreadyShared ? "session.share.copy.copied" : "toast.session.share.success.title"),
      description: deps.t("toast.session.share.success.description"),
    })
  }

  async function share() {
    const sessionID = deps.sessionID()
    if (!sessionID) return
    const existing = deps.shareUrl()
    if (existing) return copyLink(existing, true)
    let url: string | undefined
    try {
      url = (await deps.client().session.share({ sessionID })).data?.share?.url
    } catch {
      url = undefined
    }
    // An answer without a link is a failure too: there is nothing to copy.
    if (!url) {
      deps.toast({
        variant: "error",
        title: deps.t("toast.session.share.failed.title"),
        description: deps.t("toast.session.share.failed.description"),
      })
      return
    }
    await copyLink(url, false)
  }

  async function unshare() {
    const sessionID = deps.sessionID()
    if (!sessionID) return
    try {
      await deps.client().session.unshare({ sessionID })
    } catch {
      deps.toast({
        variant: "error",
        title: deps.t("toast.session.unshare.failed.title"),
        description: deps.t("toast.session.unshare.failed.description"),
      })
      return
    }
    deps.toast({
      variant: "success",
      title: deps.t("toast.session.unshare.success.title"),
      description: deps.t("toast.session.unshare.success.description"),
    })
  }

  return { share, unshare }
}
