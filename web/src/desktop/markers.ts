// The attribute that marks where the shell's window controls go (the window-decorations
// plug-in places its buttons over elements that carry it).
export const WINDOW_CONTROLS_MARKER = "data-window-controls"
