export { dict, type UiDictionary, type UiKey } from "./en"
export { type TranslateParams, translateUi } from "./translate"
