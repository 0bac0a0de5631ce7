// Which applications the header offers for opening the project, per operating system, and when a
// stored choice may be corrected.

import type { AppIconId } from "@larkspan/ui/app-icon"

export type OpenOs = "macos" | "windows" | "linux" | "unknown"

export interface OpenOption {
  id: string
  label: string
  icon: AppIconId
  /** The name given to the application check and to the opener; none for the file manager. */
  app?: string
}

const MAC: OpenOption[] = [
  { id: "vscode", label: "VS Code", icon: "vscode", app: "Visual Studio Code" },
  { id: "cursor", label: "Cursor", icon: "cursor", app: "Cursor" },
  { id: "zed", label: "Zed", icon: "zed", app: "Zed" },
  { id: "textmate", label: "TextMate", icon: "textmate", app: "TextMate" },
  { id: "antigravity", label: "Antigravity", icon: "antigravity", app: "Antigravity" },
  { id: "xcode", label: "Xcode", icon: "xcode", app: "Xcode" },
  { id: "android-studio", label: "Android Studio", icon: "android-studio", app: "Android Studio" },
  { id: "sublime-text", label: "Sublime Text", icon: "sublime-text", app: "Sublime Text" },
]

const OTHERS: OpenOption[] = [
  { id: "vscode", label: "VS Code", icon: "vscode", app: "code" },
  { id: "cursor", label: "Cursor", icon: "cursor", app: "cursor" },
  { id: "zed", label: "Zed", icon: "zed", app: "zed" },
  { id: "sublime-text", label: "Sublime Text", icon: "sublime-text", app: "Sublime Text" },
]

/** The ids a stored choice may hold. */
export const ACCEPTED_APP_IDS: ReadonlySet<string> = new Set([
  "vscode",
  "cursor",
  "zed",
  "textmate",
  "antigravity",
  "finder",
  "terminal",
  "iterm2",
  "ghostty",
  "xcode",
  "android-studio",
  "powershell",
  "sublime-text",
])

export function candidatesFor(os: OpenOs): OpenOption[] {
  if (os === "macos") return MAC
  if (os === "windows" || os === "linux") return OTHERS
  return []
}

export function fileManagerFor(os: OpenOs): OpenOption {
  if (os === "macos") return { id: "finder", label: "Finder", icon: "finder" }
  if (os === "windows") return { id: "finder", label: "File Explorer", icon: "file-explorer" }
  return { id: "finder", label: "File Manager", icon: "finder" }
}

/** The platform's own answer on the desktop; else read from the browser's platform text. */
export function detectOs(input: { desktopOs?: string; platform?: string; userAgent?: string }): OpenOs {
  if (input.desktopOs === "macos" || input.desktopOs === "windows" || input.desktopOs === "linux") return input.desktopOs
  const text = (input.platform || input.userAgent || "").toLowerCase()
  if (text.includes("mac")) return "macos"
  if (text.includes("win")) return "windows"
  if (text.includes("linux")) return "linux"
  return "unknown"
}

/** The file manager, then the system's candidates that are installed, in table order. */
export function openOptions(os: OpenOs, available: Readonly<Record<string, boolean>>): OpenOption[] {
  return [fileManagerFor(os), ...candidatesFor(os).filter((option) => available[option.id])]
}

export function currentOption(options: readonly OpenOption[], stored: string | undefined): OpenOption {
  return options.find((option) => option.id === stored) ?? options[0]!
}

/**
 * The id to store in place of a stored choice that is not offered, or none. Before the
 * application checks have answered, after a failed check, or before the stored record has been
 * read, the offer is incomplete and nothing is stored: a choice made on an earlier start survives.
 */
export function choiceCorrection(input: {
  desktop: boolean
  checks: "pending" | "answered" | "failed"
  recordReady: boolean
  stored: string | undefined
  options: readonly OpenOption[]
}): string | undefined {
  if (!input.desktop || input.checks !== "answered" || !input.recordReady) return undefined
  if (input.options.some((option) => option.id === input.stored)) return undefined
  return input.options[0]?.id ?? "finder"
}
