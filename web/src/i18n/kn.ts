// Kannada ("kn", ಕನ್ನಡ): the English application dictionary with 35 keys overridden.
// The product is written Larkspan in every script; placeholders stay as in English.

import { type AppDictionary, type AppOverrides, dict as en } from "./en"

/** The 35 keys that Kannada overrides. */
export const overrides = {
  "app.name.desktop": "Larkspan ಡೆಸ್ಕ್‌ಟಾಪ್",
  "sidebar.settings": "ಸೆಟ್ಟಿಂಗ್‌ಗಳು",
  "sidebar.help": "ಸಹಾಯ",
  "settings.tab.general": "ಸಾಮಾನ್ಯ",
  "settings.tab.shortcuts": "ಶಾರ್ಟ್‌ಕಟ್‌ಗಳು",
  "settings.section.desktop": "ಡೆಸ್ಕ್‌ಟಾಪ್",
  "settings.section.server": "ಸರ್ವರ್",
  "settings.providers.title": "ಪೂರೈಕೆದಾರರು",
  "settings.models.title": "ಮಾಡೆಲ್‌ಗಳು",
  "settings.agents.title": "ಏಜೆಂಟ್‌ಗಳು",
  "settings.agents.description": "ಏಜೆಂಟ್ ಸೆಟ್ಟಿಂಗ್‌ಗಳನ್ನು ಇಲ್ಲಿ ಕಾನ್ಫಿಗರ್ ಮಾಡಬಹುದು.",
  "settings.permissions.title": "ಅನುಮತಿಗಳು",
  "settings.permissions.description": "ಸರ್ವರ್ ಡೀಫಾಲ್ಟ್ ಆಗಿ ಯಾವ ಟೂಲ್‌ಗಳನ್ನು ಬಳಸಬಹುದು ಎಂಬುದನ್ನು ನಿಯಂತ್ರಿಸಿ.",
  "settings.permissions.section.tools": "ಟೂಲ್‌ಗಳು",
  "settings.general.row.language.title": "ಭಾಷೆ",
  "settings.general.row.language.description": "Larkspan ನ ಪ್ರದರ್ಶನ ಭಾಷೆಯನ್ನು ಬದಲಾಯಿಸಿ",
  "settings.general.row.appearance.title": "ನೋಟ",
  "settings.general.row.appearance.description": "ನಿಮ್ಮ ಸಾಧನದಲ್ಲಿ Larkspan ಹೇಗೆ ಕಾಣಬೇಕು ಎಂಬುದನ್ನು ಆಯ್ಕೆಮಾಡಿ",
  "settings.general.row.theme.title": "ಥೀಮ್",
  "settings.general.row.theme.description": "Larkspan ನ ಥೀಮ್ ಅನ್ನು ನಿಮ್ಮ ಇಷ್ಟದಂತೆ ಹೊಂದಿಸಿ.",
  "settings.general.row.font.title": "ಫಾಂಟ್",
  "settings.general.row.font.description": "ಕೋಡ್ ಬ್ಲಾಕ್‌ಗಳಲ್ಲಿ ಬಳಸುವ ಮೋನೋ ಫಾಂಟ್ ಅನ್ನು ಆಯ್ಕೆಮಾಡಿ",
  "common.edit": "ಸಂಪಾದಿಸಿ",
  "common.delete": "ಅಳಿಸಿ",
  "common.save": "ಉಳಿಸಿ",
  "common.cancel": "ರದ್ದುಮಾಡಿ",
  "common.close": "ಮುಚ್ಚಿ",
  "language.en": "ಇಂಗ್ಲಿಷ್",
  "language.hi": "ಹಿಂದಿ",
  "language.bn": "ಬಂಗಾಳಿ",
  "language.te": "ತೆಲುಗು",
  "language.mr": "ಮರಾಠಿ",
  "language.ta": "ತಮಿಳು",
  "language.kn": "ಕನ್ನಡ",
  "language.ml": "ಮಲಯಾಳಂ",
} satisfies AppOverrides

/** The complete Kannada application dictionary. */
export const dict: AppDictionary = { ...en, ...overrides }
