export { PermissionDock } from "./permission-dock"
export { QuestionDock } from "./question-dock"
export { SessionPromptDock } from "./session-prompt-dock"
export type { SessionPromptDockProps, Translate } from "./types"
