// Tool name to renderer. The renderers register themselves when their module loads.

import type { Component } from "solid-js"
import type { Fields } from "./values"

export type ToolStatus = "pending" | "running" | "completed" | "error"

export interface ToolRendererProps {
  tool: string
  input: Fields
  metadata: Fields
  output?: string
  status: ToolStatus
  hideDetails?: boolean
  forceOpen?: boolean
  locked?: boolean
  defaultOpen?: boolean
}

export interface ToolRenderer {
  name: string
  render: Component<ToolRendererProps>
}

const entries = new Map<string, ToolRenderer>()

export const ToolRegistry = {
  /** Adds or replaces the renderer of `entry.name`. */
  register(entry: ToolRenderer): ToolRenderer {
    entries.set(entry.name, entry)
    return entry
  },
  render(name: string): Component<ToolRendererProps> | undefined {
    return entries.get(name)?.render
  },
}
