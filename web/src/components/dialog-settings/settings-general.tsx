// The General page: appearance, notifications, sounds, updates and, on Linux, the display backend.

import { Button } from "@larkspan/ui/button"
import { Icon } from "@larkspan/ui/icon"
import { Link } from "@larkspan/ui/link"
import { Select } from "@larkspan/ui/select"
import { Switch } from "@larkspan/ui/switch"
import { type ColorScheme, useTheme } from "@larkspan/ui/theme"
import { Tooltip } from "@larkspan/ui/tooltip"
import { createResource, For, onCleanup, Show } from "solid-js"
import { useLanguage } from "../../context/language"
import { monoFontFamily } from "../../context/mono-font"
import { type DisplayBackend, usePlatform } from "../../context/platform"
import { playSound, soundOptions, soundSrc } from "../../sounds"
import { useSettings } from "../../context/settings"
import { SettingsRow, SettingsSection } from "./settings-row"
import { createUpdateCheck } from "./update-check"

/** Where "Learn more" about themes leads. */
export const THEMES_DOCS_URL = "https://larkspan.dev/docs/themes"

export const CODE_FONTS: ReadonlyArray<{ value: string; label: string }> = [
  { value: "ibm-plex-mono", label: "font.option.ibmPlexMono" },
  { value: "cascadia-code", label: "font.option.cascadiaCode" },
  { value: "fira-code", label: "font.option.firaCode" },
  { value: "hack", label: "font.option.hack" },
  { value: "inconsolata", label: "font.option.inconsolata" },
  { value: "intel-one-mono", label: "font.option.intelOneMono" },
  { value: "iosevka", label: "font.option.iosevka" },
  { value: "jetbrains-mono", label: "font.option.jetbrainsMono" },
  { value: "meslo-lgs", label: "font.option.mesloLgs" },
  { value: "roboto-mono", label: "font.option.robotoMono" },
  { value: "source-code-pro", label: "font.option.sourceCodePro" },
  { value: "ubuntu-mono", label: "font.option.ubuntuMono" },
]

const SCHEMES: readonly ColorScheme[] = ["system", "light", "dark"]
export const DEMO_SOUND_DELAY_MS = 100

/**
 * Demonstration sounds: a new one stops the one playing and replaces one still pending; it
 * starts 100 ms after the request, so that sweeping over a list plays only where it rests.
 */
export function createDemoSound(play: (id: string) => (() => void) | undefined) {
  let stop: (() => void) | undefined
  let timer: ReturnType<typeof setTimeout> | undefined
  const cancel = () => {
    if (timer !== undefined) clearTimeout(timer)
    timer = undefined
    const previous = stop
    stop = undefined
    previous?.()
  }
  const playDemoSound = (id: string) => {
    cancel()
    timer = setTimeout(() => {
      timer = undefined
      stop = play(id)
    }, DEMO_SOUND_DELAY_MS)
  }
  return { playDemoSound, cancel }
}

type SoundKind = "agent" | "permissions" | "errors"
type NotifyKind = SoundKind

export function SettingsGeneral() {
  const language = useLanguage()
  const theme = useTheme()
  const platform = usePlatform()
  const settings = useSettings()
  const updates = createUpdateCheck()
  const demo = createDemoSound((id) => playSound(soundSrc(id)))
  onCleanup(demo.cancel)

  const themeIds = () => Object.keys(theme.themes())
  const themeName = (id: string) => theme.themes()[id]?.name || id

  const [backend, { refetch }] = createResource<DisplayBackend | null>(() => platform.getDisplayBackend())
  const setWayland = async (on: boolean) => {
    await platform.setDisplayBackend(on ? "wayland" : "auto").catch(() => undefined)
    await refetch()
  }

  const notificationSetters: Record<NotifyKind, (value: boolean) => void> = {
    agent: settings.notifications.setAgent,
    permissions: settings.notifications.setPermissions,
    errors: settings.notifications.setErrors,
  }
  const soundSetters: Record<SoundKind, (value: string) => void> = {
    agent: settings.sounds.setAgent,
    permissions: settings.sounds.setPermissions,
    errors: settings.sounds.setErrors,
  }
  const kinds: readonly SoundKind[] = ["agent", "permissions", "errors"]
  const soundLabel = (id: string) => language.t(soundOptions.find((entry) => entry.id === id)?.label ?? id)

  return (
    <div data-component="settings-general" class="flex flex-col gap-6">
      <h2 class="text-base font-medium text-(--text-strong)">{language.t("settings.tab.general")}</h2>

      <SettingsSection title={language.t("settings.general.section.appearance")}>
        <SettingsRow
          title={language.t("settings.general.row.language.title")}
          description={language.t("settings.general.row.language.description")}
        >
          <Select
            data-action="settings-language"
            options={language.locales}
            current={language.locale()}
            label={(code) => language.label(code)}
            onSelect={(code) => code && language.setLocale(code)}
            variant="secondary"
            size="small"
            triggerVariant="settings"
          />
        </SettingsRow>
        <SettingsRow
          title={language.t("settings.general.row.appearance.title")}
          description={language.t("settings.general.row.appearance.description")}
        >
          <Select
            data-action="settings-color-scheme"
            options={SCHEMES}
            current={theme.colorScheme()}
            label={(scheme) => language.t(`theme.scheme.${scheme}`)}
            onHighlight={(scheme) => {
              theme.previewColorScheme(scheme)
              return () => theme.cancelPreview()
            }}
            onSelect={(scheme) => scheme && theme.setColorScheme(scheme)}
            variant="secondary"
            size="small"
            triggerVariant="settings"
          />
        </SettingsRow>
        <SettingsRow
          title={language.t("settings.general.row.theme.title")}
          description={
            <>
              {language.t("settings.general.row.theme.description")}{" "}
              <Link href={THEMES_DOCS_URL}>{language.t("common.learnMore")}</Link>
            </>
          }
        >
          <Select
            data-action="settings-theme"
            options={themeIds()}
            current={theme.themeId()}
            label={themeName}
            onHighlight={(id) => {
              theme.previewTheme(id)
              return () => theme.cancelPreview()
            }}
            onSelect={(id) => id && theme.setTheme(id)}
            variant="secondary"
            size="small"
            triggerVariant="settings"
          />
        </SettingsRow>
        <SettingsRow
          title={language.t("settings.general.row.font.title")}
          description={language.t("settings.general.row.font.description")}
        >
          <Select
            data-action="settings-font"
            options={CODE_FONTS}
            current={CODE_FONTS.find((font) => font.value === settings.appearance.font())}
            value={(font) => font.value}
            label={(font) => language.t(font.label)}
            onSelect={(font) => font && settings.appearance.setFont(font.value)}
            triggerStyle={{ "min-width": "180px", "font-family": monoFontFamily(settings.appearance.font()) }}
            variant="secondary"
            size="small"
            triggerVariant="settings"
          >
            {(font) => <span style={{ "font-family": monoFontFamily(font.value) }}>{language.t(font.label)}</span>}
          </Select>
        </SettingsRow>
      </SettingsSection>

      <SettingsSection title={language.t("settings.general.section.notifications")}>
        <For each={kinds}>
          {(kind) => (
            <SettingsRow
              title={language.t(`settings.general.notifications.${kind}.title`)}
              description={language.t(`settings.general.notifications.${kind}.description`)}
            >
              <Switch
                data-action={`settings-notifications-${kind}`}
                checked={settings.notifications[kind]()}
                onChange={(checked) => notificationSetters[kind](checked)}
              />
            </SettingsRow>
          )}
        </For>
      </SettingsSection>

      <SettingsSection title={language.t("settings.general.section.sounds")}>
        <For each={kinds}>
          {(kind) => (
            <SettingsRow
              title={language.t(`settings.general.sounds.${kind}.title`)}
              description={language.t(`settings.general.sounds.${kind}.description`)}
            >
              <Select
                data-action={`settings-sounds-${kind}`}
                options={soundOptions.map((entry) => entry.id)}
                current={settings.sounds[kind]()}
                label={soundLabel}
                onHighlight={(id) => demo.playDemoSound(id)}
                onSelect={(id) => {
                  if (!id) return
                  soundSetters[kind](id)
                  demo.playDemoSound(id)
                }}
                variant="secondary"
                size="small"
                triggerVariant="settings"
              />
            </SettingsRow>
          )}
        </For>
      </SettingsSection>

      <SettingsSection title={language.t("settings.general.section.updates")}>
        <SettingsRow
          title={language.t("settings.updates.row.startup.title")}
          description={language.t("settings.updates.row.startup.description")}
        >
          <Switch
            data-action="settings-updates-startup"
            checked={settings.updates.startup()}
            disabled={!updates.canCheck()}
            onChange={(checked) => settings.updates.setStartup(checked)}
          />
        </SettingsRow>
        <SettingsRow
          title={language.t("settings.general.row.releaseNotes.title")}
          description={language.t("settings.general.row.releaseNotes.description")}
        >
          <Switch
            data-action="settings-release-notes"
            checked={settings.general.releaseNotes()}
            onChange={(checked) => settings.general.setReleaseNotes(checked)}
          />
        </SettingsRow>
        <SettingsRow
          title={language.t("settings.updates.row.check.title")}
          description={language.t("settings.updates.row.check.description")}
        >
          <UpdateCheckButton check={updates} />
        </SettingsRow>
      </SettingsSection>

      <Show when={platform.platform === "desktop" && platform.os === "linux"}>
        <SettingsSection title={language.t("settings.general.section.display")}>
          <SettingsRow
            title={
              <span class="inline-flex items-center gap-1">
                {language.t("settings.general.row.wayland.title")}
                <Tooltip value={language.t("settings.general.row.wayland.tooltip")}>
                  <Icon name="help" class="size-4 text-(--icon-weak)" />
                </Tooltip>
              </span>
            }
            description={language.t("settings.general.row.wayland.description")}
          >
            {/* The shell keeps no display backend in this build: while it answers none, the switch is off and disabled. */}
            <Switch
              data-action="settings-wayland"
              checked={backend() === "wayland"}
              disabled={backend.loading || backend() == null}
              onChange={(checked) => void setWayland(checked)}
            />
          </SettingsRow>
        </SettingsSection>
      </Show>
    </div>
  )
}

export function UpdateCheckButton(props: { check: ReturnType<typeof createUpdateCheck> }) {
  const language = useLanguage()
  return (
    <Button
      data-action="settings-updates-check"
      variant="secondary"
      size="small"
      disabled={props.check.checking() || !props.check.canCheck()}
      onClick={() => void props.check.check()}
    >
      {props.check.checking()
        ? language.t("settings.updates.action.checking")
        : language.t("settings.updates.action.checkNow")}
    </Button>
  )
}
