// The desktop bridge's English texts: default titles of the native file dialogs
// and the reload menu entry. Every locale has every key.

export const dict = {
  "desktop.dialog.chooseFolder": "Choose a folder",
  "desktop.dialog.chooseFile": "Choose a file",
  "desktop.dialog.saveFile": "Save file",
  "desktop.menu.reloadWebview": "Reload Webview",
} as const

export type DesktopKey = keyof typeof dict
export type DesktopDictionary = Record<DesktopKey, string>
