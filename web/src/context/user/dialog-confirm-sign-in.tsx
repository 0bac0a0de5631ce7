// Asks before a sign-in link that the application did not expect replaces the account key.

import { Button } from "@larkspan/ui/button"
import { Dialog } from "@larkspan/ui/dialog"
import { Show } from "solid-js"
import { useLanguage } from "../language"
import type { AccountUser } from "./links"

export interface DialogConfirmSignInProps {
  user: AccountUser
  /** The link hands a key to the agent server. */
  sendsKey: boolean
  onConfirm: () => void
  onCancel: () => void
}

/** The account as the person knows it: name and e-mail address, whichever the link gives. */
export function accountLabel(user: AccountUser): string {
  if (user.name && user.email) return `${user.name} <${user.email}>`
  return user.name ?? user.email ?? user.id ?? ""
}

export function DialogConfirmSignIn(props: DialogConfirmSignInProps) {
  const language = useLanguage()
  return (
    <Dialog data-dialog="confirm-sign-in" title={language.t("auth.confirm.title")} fit>
      <div class="flex flex-col gap-4 px-5 pb-5">
        <p data-slot="sign-in-account" class="text-sm">
          {language.t("auth.confirm.account", { account: accountLabel(props.user) })}
        </p>
        <Show when={props.sendsKey}>
          <p data-slot="sign-in-warning" class="text-sm text-(--text-weak)">
            {language.t("auth.confirm.key")}
          </p>
        </Show>
        <div class="flex justify-end gap-2">
          <Button variant="ghost" data-action="sign-in-cancel" onClick={() => props.onCancel()}>
            {language.t("common.cancel")}
          </Button>
          <Button variant="primary" data-action="sign-in-confirm" onClick={() => props.onConfirm()}>
            {language.t("auth.login")}
          </Button>
        </div>
      </div>
    </Dialog>
  )
}
