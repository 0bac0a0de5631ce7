// Malayalam ("ml", മലയാളം): the English application dictionary with 35 keys overridden.
// The product is written Larkspan in every script; placeholders stay as in English.

import { type AppDictionary, type AppOverrides, dict as en } from "./en"

/** The 35 keys that Malayalam overrides. */
export const overrides = {
  "app.name.desktop": "Larkspan ഡെസ്ക്ടോപ്പ്",
  "sidebar.settings": "ക്രമീകരണങ്ങൾ",
  "sidebar.help": "സഹായം",
  "settings.tab.general": "പൊതുവായവ",
  "settings.tab.shortcuts": "കുറുക്കുവഴികൾ",
  "settings.section.desktop": "ഡെസ്ക്ടോപ്പ്",
  "settings.section.server": "സെർവർ",
  "settings.providers.title": "ദാതാക്കൾ",
  "settings.models.title": "മോഡലുകൾ",
  "settings.agents.title": "ഏജന്റുകൾ",
  "settings.agents.description": "ഏജന്റ് ക്രമീകരണങ്ങൾ ഇവിടെ കോൺഫിഗർ ചെയ്യാനാകും.",
  "settings.permissions.title": "അനുമതികൾ",
  "settings.permissions.description": "സെർവറിന് സ്ഥിരസ്ഥിതിയായി ഏതൊക്കെ ടൂളുകൾ ഉപയോഗിക്കാമെന്ന് നിയന്ത്രിക്കുക.",
  "settings.permissions.section.tools": "ടൂളുകൾ",
  "settings.general.row.language.title": "ഭാഷ",
  "settings.general.row.language.description": "Larkspan-ന്റെ പ്രദർശന ഭാഷ മാറ്റുക",
  "settings.general.row.appearance.title": "രൂപഭാവം",
  "settings.general.row.appearance.description": "നിങ്ങളുടെ ഉപകരണത്തിൽ Larkspan എങ്ങനെ കാണപ്പെടണമെന്ന് തിരഞ്ഞെടുക്കുക",
  "settings.general.row.theme.title": "തീം",
  "settings.general.row.theme.description": "Larkspan-ന്റെ തീം നിങ്ങളുടെ ഇഷ്ടത്തിന് ക്രമീകരിക്കുക.",
  "settings.general.row.font.title": "ഫോണ്ട്",
  "settings.general.row.font.description": "കോഡ് ബ്ലോക്കുകളിൽ ഉപയോഗിക്കുന്ന മോണോ ഫോണ്ട് തിരഞ്ഞെടുക്കുക",
  "common.edit": "തിരുത്തുക",
  "common.delete": "ഇല്ലാതാക്കുക",
  "common.save": "സംരക്ഷിക്കുക",
  "common.cancel": "റദ്ദാക്കുക",
  "common.close": "അടയ്ക്കുക",
  "language.en": "ഇംഗ്ലീഷ്",
  "language.hi": "ഹിന്ദി",
  "language.bn": "ബംഗാളി",
  "language.te": "തെലുങ്ക്",
  "language.mr": "മറാഠി",
  "language.ta": "തമിഴ്",
  "language.kn": "കന്നഡ",
  "language.ml": "മലയാളം",
} satisfies AppOverrides

/** The complete Malayalam application dictionary. */
export const dict: AppDictionary = { ...en, ...overrides }
