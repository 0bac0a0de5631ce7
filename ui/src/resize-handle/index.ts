export { clampSize, type ResizeDirection, type ResizeEdge, rawSize, shouldCollapse } from "./resize"
export { ResizeHandle, type ResizeHandleProps } from "./resize-handle"
