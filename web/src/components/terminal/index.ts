export { terminalTabLabel } from "./label"
export { SortableTerminalTab, type SortableTerminalTabProps } from "./sortable-terminal-tab"
export { TerminalPanel, type TerminalPanelProps } from "./terminal-panel"
export { Terminal, type TerminalViewProps } from "./terminal-view"
