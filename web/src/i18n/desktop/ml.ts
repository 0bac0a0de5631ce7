// The desktop bridge's Malayalam texts.

import type { DesktopDictionary } from "./en"

export const dict: DesktopDictionary = {
  "desktop.dialog.chooseFolder": "ഒരു ഫോൾഡർ തിരഞ്ഞെടുക്കുക",
  "desktop.dialog.chooseFile": "ഒരു ഫയൽ തിരഞ്ഞെടുക്കുക",
  "desktop.dialog.saveFile": "ഫയൽ സംരക്ഷിക്കുക",
  "desktop.menu.reloadWebview": "വെബ്‌വ്യൂ വീണ്ടും ലോഡ് ചെയ്യുക",
}
