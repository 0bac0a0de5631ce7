// The desktop bridge's Bengali texts.

import type { DesktopDictionary } from "./en"

export const dict: DesktopDictionary = {
  "desktop.dialog.chooseFolder": "একটি ফোল্ডার বেছে নিন",
  "desktop.dialog.chooseFile": "একটি ফাইল বেছে নিন",
  "desktop.dialog.saveFile": "ফাইল সংরক্ষণ করুন",
  "desktop.menu.reloadWebview": "ওয়েবভিউ আবার লোড করুন",
}
