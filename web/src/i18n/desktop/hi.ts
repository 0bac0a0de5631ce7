// The desktop bridge's Hindi texts.

import type { DesktopDictionary } from "./en"

export const dict: DesktopDictionary = {
  "desktop.dialog.chooseFolder": "फ़ोल्डर चुनें",
  "desktop.dialog.chooseFile": "फ़ाइल चुनें",
  "desktop.dialog.saveFile": "फ़ाइल सहेजें",
  "desktop.menu.reloadWebview": "वेबव्यू दोबारा लोड करें",
}
