// The shell's commands (registration "layout"): the sidebar, projects, providers, servers,
// settings, stepping through sessions, workspaces, and cycling theme, colour scheme and language.

import { type ColorScheme, useTheme } from "@larkspan/ui/theme"
import { showToast } from "@larkspan/ui/toast"
import { untrack } from "solid-js"
import { useCommand } from "../../context/command"
import { useLanguage } from "../../context/language"
import { useLayout } from "../../context/layout"
import type { Locale } from "../../i18n/locales"
import type { SidebarModel } from "../sidebar/sidebar-model"
import type { WorkspaceActions } from "../sidebar/workspace-actions"
import type { ShellValue } from "./shell"
import { cycleIndex } from "./shell-logic"

const SCHEMES: ColorScheme[] = ["system", "light", "dark"]

export function createCycling() {
  const theme = useTheme()
  const language = useLanguage()

  const themeIds = () => Object.keys(theme.themes())
  const themeName = (id: string) => theme.themes()[id]?.name ?? id

  function cycleTheme(step = 1) {
    const ids = themeIds()
    const next = ids[cycleIndex(ids.length, ids.indexOf(theme.themeId()), step)]
    if (!next) return
    theme.setTheme(next)
    showToast({ title: language.t("toast.theme.title"), description: themeName(next) })
  }

  function cycleColorScheme(step = 1) {
    const next = SCHEMES[cycleIndex(SCHEMES.length, SCHEMES.indexOf(theme.colorScheme()), step)]!
    theme.setColorScheme(next)
    showToast({ title: language.t("toast.scheme.title"), description: language.t(`theme.scheme.${next}`) })
  }

  function setLocale(locale: Locale) {
    if (locale === language.locale()) return
    language.setLocale(locale)
    showToast({
      title: language.t("toast.language.title"),
      description: language.t("toast.language.description", { language: language.label(locale) }),
    })
  }

  function cycleLanguage(step = 1) {
    const locales = language.locales
    const next = locales[cycleIndex(locales.length, locales.indexOf(language.locale()), step)]
    if (next) setLocale(next)
  }

  return { themeIds, themeName, cycleTheme, cycleColorScheme, cycleLanguage, setLocale }
}

export function registerLayoutCommands(shell: ShellValue, model: SidebarModel, workspaces: WorkspaceActions) {
  const command = useCommand()
  const language = useLanguage()
  const layout = useLayout()
  const theme = useTheme()
  const cycling = createCycling()

  command.register("layout", () => {
    const t = language.t
    const project = shell.currentProject()
    const route = shell.route()
    const session = t("command.category.session")
    const themeCategory = t("command.category.theme")
    const languageCategory = t("command.category.language")
    return [
      {
        id: "sidebar.toggle",
        title: t("command.sidebar.toggle"),
        category: t("command.category.view"),
        keybind: "mod+b",
        onSelect: () => layout.sidebar.toggle(),
      },
      {
        id: "project.open",
        title: t("command.project.open"),
        category: t("command.category.project"),
        keybind: "mod+o",
        onSelect: () => void shell.chooseProject(),
      },
      {
        id: "provider.connect",
        title: t("command.provider.connect"),
        category: t("command.category.provider"),
        onSelect: () => shell.connectProvider(),
      },
      {
        id: "server.switch",
        title: t("command.server.switch"),
        category: t("command.category.server"),
        onSelect: () => shell.openServer(),
      },
      {
        id: "settings.open",
        title: t("command.settings.open"),
        category: t("command.category.settings"),
        keybind: "mod+comma",
        onSelect: () => shell.openSettings(),
      },
      {
        id: "session.previous",
        title: t("command.session.previous"),
        category: session,
        keybind: "alt+arrowup",
        onSelect: () => model.navigateSessionByOffset(-1),
      },
      {
        id: "session.next",
        title: t("command.session.next"),
        category: session,
        keybind: "alt+arrowdown",
        onSelect: () => model.navigateSessionByOffset(1),
      },
      {
        id: "session.previous.unseen",
        title: t("command.session.previous.unseen"),
        category: session,
        keybind: "shift+alt+arrowup",
        onSelect: () => model.navigateSessionByUnseen(-1),
      },
      {
        id: "session.next.unseen",
        title: t("command.session.next.unseen"),
        category: session,
        keybind: "shift+alt+arrowdown",
        onSelect: () => model.navigateSessionByUnseen(1),
      },
      {
        id: "session.archive",
        title: t("command.session.archive"),
        category: session,
        keybind: "mod+shift+backspace",
        disabled: !route.directory || !route.sessionID,
        onSelect: () => {
          const id = untrack(shell.route).sessionID
          const target = untrack(model.navigationList).find((item) => item.id === id)
          if (target) void model.archiveSession(target)
        },
      },
      {
        id: "workspace.new",
        title: t("workspace.new"),
        category: t("command.category.workspace"),
        keybind: "mod+shift+w",
        disabled: !model.workspacesEnabled(project),
        onSelect: () => {
          const current = untrack(shell.currentProject)
          if (current) void workspaces.createWorkspace(current)
        },
      },
      {
        id: "workspace.toggle",
        title: t("command.workspace.toggle"),
        description: t("command.workspace.toggle.description"),
        category: t("command.category.workspace"),
        slash: "workspace",
        disabled: project?.vcs !== "git",
        onSelect: () => {
          const current = untrack(shell.currentProject)
          if (!current) return
          const wasOn = untrack(layout.sidebar.workspaces(current.worktree))
          layout.sidebar.toggleWorkspaces(current.worktree)
          const state = wasOn ? "disabled" : "enabled"
          showToast({ title: t(`toast.workspace.${state}.title`), description: t(`toast.workspace.${state}.description`) })
        },
      },
      {
        id: "theme.cycle",
        title: t("command.theme.cycle"),
        category: themeCategory,
        keybind: "mod+shift+t",
        onSelect: () => cycling.cycleTheme(1),
      },
      ...cycling.themeIds().map((id) => ({
        id: `theme.set.${id}`,
        title: t("command.theme.set", { theme: cycling.themeName(id) }),
        category: themeCategory,
        onHighlight: () => {
          theme.previewTheme(id)
          return () => theme.cancelPreview()
        },
        onSelect: () => {
          theme.previewTheme(id)
          theme.commitPreview()
        },
      })),
      {
        id: "theme.scheme.cycle",
        title: t("command.theme.scheme.cycle"),
        category: themeCategory,
        keybind: "mod+shift+s",
        onSelect: () => cycling.cycleColorScheme(1),
      },
      ...SCHEMES.map((scheme) => ({
        id: `theme.scheme.${scheme}`,
        title: t("command.theme.scheme.set", { scheme: t(`theme.scheme.${scheme}`) }),
        category: themeCategory,
        onHighlight: () => {
          theme.previewColorScheme(scheme)
          return () => theme.cancelPreview()
        },
        onSelect: () => {
          theme.previewColorScheme(scheme)
          theme.commitPreview()
        },
      })),
      {
        id: "language.cycle",
        title: t("command.language.cycle"),
        category: languageCategory,
        onSelect: () => cycling.cycleLanguage(1),
      },
      ...language.locales.map((locale) => ({
        id: `language.set.${locale}`,
        title: t("command.language.set", { language: language.label(locale) }),
        category: languageCategory,
        onSelect: () => cycling.setLocale(locale),
      })),
    ]
  })
}
