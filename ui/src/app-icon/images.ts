// The pictures of the applications a path can be opened in: this program's own simple marks
// (a tinted tile with a glyph), as SVG images.

export const APP_ICON_IDS = [
  "vscode",
  "cursor",
  "zed",
  "file-explorer",
  "iterm2",
  "ghostty",
  "powershell",
  "sublime-text",
  "finder",
  "terminal",
  "xcode",
  "textmate",
  "android-studio",
  "antigravity",
] as const
export type AppIconId = (typeof APP_ICON_IDS)[number]

const tile = (background: string, glyph: string) =>
  `data:image/svg+xml,${encodeURIComponent(
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><rect width="32" height="32" rx="7" fill="${background}"/>${glyph}</svg>`,
  )}`
const line = (d: string, colour = "#fff") =>
  `<path d="${d}" fill="none" stroke="${colour}" stroke-width="2.5" stroke-linecap="round" stroke-linejoin="round"/>`
const letter = (text: string, colour = "#fff") =>
  `<text x="16" y="21.5" text-anchor="middle" font-family="Arial, sans-serif" font-size="15" font-weight="700" fill="${colour}">${text}</text>`

export const APP_ICONS: Record<AppIconId, string> = {
  "vscode": tile("#1f6feb", line("M21 7L11 16L21 25M21 7V25M11 16L7 13")),
  "cursor": tile("#1b1b1b", line("M10 8L23 15L17 17L15 23Z")),
  "zed": tile("#0b3d91", line("M9 10H23L9 22H23")),
  "file-explorer": tile("#f2b01e", line("M7 11H14L16 13H25V23H7Z", "#5a3d00")),
  "iterm2": tile("#111", line("M9 12L13 16L9 20M16 21H23", "#37d67a")),
  "ghostty": tile("#3b3b58", line("M10 25V13A6 6 0 0 1 22 13V25L19 23L16 25L13 23Z") + `<circle cx="13.5" cy="14" r="1.5" fill="#fff"/><circle cx="18.5" cy="14" r="1.5" fill="#fff"/>`),
  "powershell": tile("#2a5ca8", line("M9 10L16 16L9 22M17 22H23")),
  "sublime-text": tile("#3e3e3e", line("M9 11L23 7V12L9 16V21L23 17", "#ff9800")),
  "finder": tile("#3d9bf2", line("M16 6V26M11 12V14M21 12V14M11 20C14 22 18 22 21 20")),
  "terminal": tile("#222", line("M9 11L13 15L9 19M15 21H22", "#ddd")),
  "xcode": tile("#147efb", line("M10 22L22 10M18 10H22V14M9 9L14 14")),
  "textmate": tile("#8e44ad", letter("TM")),
  "android-studio": tile("#3ddc84", line("M10 22L16 9L22 22M12.5 17H19.5", "#073042")),
  "antigravity": tile("#6b4de6", line("M16 24V9M10 15L16 9L22 15M10 24H22")),
}
