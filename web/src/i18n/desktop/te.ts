// The desktop bridge's Telugu texts.

import type { DesktopDictionary } from "./en"

export const dict: DesktopDictionary = {
  "desktop.dialog.chooseFolder": "ఫోల్డర్‌ను ఎంచుకోండి",
  "desktop.dialog.chooseFile": "ఫైల్‌ను ఎంచుకోండి",
  "desktop.dialog.saveFile": "ఫైల్‌ను సేవ్ చేయండి",
  "desktop.menu.reloadWebview": "వెబ్‌వ్యూను రీలోడ్ చేయండి",
}
