export { Tooltip, type TooltipPlacement, type TooltipProps } from "./tooltip"
export { TooltipKeybind, type TooltipKeybindProps } from "./tooltip-keybind"
