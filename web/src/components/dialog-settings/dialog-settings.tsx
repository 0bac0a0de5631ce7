// The settings window: General, Shortcuts and Profile in a vertical tab list. Every choice is
// stored at once; there is no apply step.

import { Avatar } from "@larkspan/ui/avatar"
import { Button } from "@larkspan/ui/button"
import { Dialog } from "@larkspan/ui/dialog"
import { Icon } from "@larkspan/ui/icon"
import { IconButton } from "@larkspan/ui/icon-button"
import { Switch } from "@larkspan/ui/switch"
import { Tabs } from "@larkspan/ui/tabs"
import { type JSX, Show } from "solid-js"
import { useLanguage } from "../../context/language"
import { usePlatform } from "../../context/platform"
import { useUser } from "../../context/user"
import { useSettings } from "../../context/settings"
import { SettingsGeneral, UpdateCheckButton } from "./settings-general"
import { SettingsKeybinds } from "./settings-keybinds"
import { SettingsRow, SettingsSection } from "./settings-row"
import { createUpdateCheck } from "./update-check"

export { SettingsGeneral } from "./settings-general"
export { SettingsKeybinds } from "./settings-keybinds"
export { SettingsRow } from "./settings-row"

export function DialogSettings() {
  const language = useLanguage()
  const platform = usePlatform()
  return (
    <Dialog size="x-large" transition>
      <div data-component="dialog-settings" class="flex h-full min-h-0 flex-col">
        <Tabs variant="settings" orientation="vertical" defaultValue="general" class="h-full min-h-0">
          <Tabs.List>
            <Tabs.SectionTitle>{language.t("settings.section.desktop")}</Tabs.SectionTitle>
            <Tabs.Trigger value="general">
              <Icon name="sliders" />
              {language.t("settings.tab.general")}
            </Tabs.Trigger>
            <Tabs.Trigger value="shortcuts">
              <Icon name="keyboard" />
              {language.t("settings.tab.shortcuts")}
            </Tabs.Trigger>
            <Tabs.Trigger value="profile">
              <Icon name="user" />
              Profile
            </Tabs.Trigger>
            <div data-slot="settings-version" class="mt-auto flex flex-col gap-0.5 px-2 pt-4 text-xs text-(--text-weak)">
              <span>{language.t("app.name.desktop")}</span>
              <span>v{platform.version}</span>
            </div>
          </Tabs.List>
          <Tabs.Content value="general" class="min-h-0 overflow-y-auto p-6">
            <SettingsGeneral />
          </Tabs.Content>
          <Tabs.Content value="shortcuts" class="min-h-0 overflow-y-auto p-6">
            <SettingsKeybinds />
          </Tabs.Content>
          <Tabs.Content value="profile" class="min-h-0 overflow-y-auto p-6">
            <SettingsProfile />
          </Tabs.Content>
        </Tabs>
      </div>
    </Dialog>
  )
}

function ProfileRow(props: { icon: string; title: string; children?: JSX.Element }) {
  return (
    <SettingsRow
      title={
        <span class="inline-flex items-center gap-2">
          <Icon name={props.icon} class="size-4" />
          {props.title}
        </span>
      }
    >
      {props.children}
    </SettingsRow>
  )
}

/** The signed-in account, the version and update check, and logout. Its texts are fixed English. */
function SettingsProfile() {
  const language = useLanguage()
  const platform = usePlatform()
  const settings = useSettings()
  const user = useUser()
  const updates = createUpdateCheck()
  const account = () => user.state.user

  const copyId = () => {
    void navigator.clipboard?.writeText(account()?.id ?? "").catch(() => undefined)
  }

  return (
    <div data-component="settings-profile" class="flex flex-col gap-6">
      <div class="flex items-center gap-3">
        <Show when={account()?.avatar} fallback={<Icon name="user" class="size-8" />}>
          {(src) => <Avatar src={src()} fallback={account()?.name ?? "Account"} />}
        </Show>
        <div class="flex flex-col">
          <span class="text-base font-medium">{account()?.name || "Account"}</span>
          <Show when={account()?.email}>
            <span class="text-xs text-(--text-weak)">{account()?.email}</span>
          </Show>
        </div>
      </div>
      <SettingsSection title="Account Details">
        <ProfileRow icon="fingerprint" title="ID">
          <span class="text-sm">{account()?.id || "—"}</span>
          <IconButton icon="copy" variant="ghost" aria-label="Copy" onClick={copyId} />
        </ProfileRow>
        <ProfileRow icon="user" title="Name">
          <span class="text-sm">{account()?.name || "—"}</span>
        </ProfileRow>
        <ProfileRow icon="mail" title="Email">
          <span class="text-sm">{account()?.email || "—"}</span>
        </ProfileRow>
      </SettingsSection>
      <SettingsSection title="Updates">
        <ProfileRow icon="info" title="Version">
          <span class="text-sm">v{platform.version}</span>
        </ProfileRow>
        <SettingsRow
          title={language.t("settings.updates.row.check.title")}
          description={language.t("settings.updates.row.check.description")}
        >
          <UpdateCheckButton check={updates} />
        </SettingsRow>
        <SettingsRow
          title={language.t("settings.updates.row.startup.title")}
          description={language.t("settings.updates.row.startup.description")}
        >
          <Switch
            checked={settings.updates.startup()}
            disabled={!updates.canCheck()}
            onChange={(checked) => settings.updates.setStartup(checked)}
          />
        </SettingsRow>
      </SettingsSection>
      <div>
        <Button
          variant="secondary"
          class="text-(--text-on-critical-base) bg-(--surface-critical-strong)"
          onClick={() => user.logout()}
        >
          {language.t("auth.logout")}
        </Button>
      </div>
    </div>
  )
}
