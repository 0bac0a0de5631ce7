// The desktop bridge's Marathi texts.

import type { DesktopDictionary } from "./en"

export const dict: DesktopDictionary = {
  "desktop.dialog.chooseFolder": "फोल्डर निवडा",
  "desktop.dialog.chooseFile": "फाइल निवडा",
  "desktop.dialog.saveFile": "फाइल जतन करा",
  "desktop.menu.reloadWebview": "वेबव्ह्यू पुन्हा लोड करा",
}
