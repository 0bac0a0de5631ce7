// The desktop bridge's Tamil texts.

import type { DesktopDictionary } from "./en"

export const dict: DesktopDictionary = {
  "desktop.dialog.chooseFolder": "கோப்புறையைத் தேர்ந்தெடு",
  "desktop.dialog.chooseFile": "கோப்பைத் தேர்ந்தெடு",
  "desktop.dialog.saveFile": "கோப்பைச் சேமி",
  "desktop.menu.reloadWebview": "வெப்வியூவை மீண்டும் ஏற்று",
}
