// The desktop bridge's Kannada texts.

import type { DesktopDictionary } from "./en"

export const dict: DesktopDictionary = {
  "desktop.dialog.chooseFolder": "ಫೋಲ್ಡರ್ ಆಯ್ಕೆಮಾಡಿ",
  "desktop.dialog.chooseFile": "ಫೈಲ್ ಆಯ್ಕೆಮಾಡಿ",
  "desktop.dialog.saveFile": "ಫೈಲ್ ಉಳಿಸಿ",
  "desktop.menu.reloadWebview": "ವೆಬ್‌ವ್ಯೂ ಮರುಲೋಡ್ ಮಾಡಿ",
}
