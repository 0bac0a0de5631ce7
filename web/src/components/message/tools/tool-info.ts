// One line about a tool call (icon, title, subtitle): the sub-agent list and other summaries.

import { getFilename } from "@larkspan/ui/text"
import { translateUi } from "@larkspan/ui/i18n/translate"
import { asList, asText, type Fields } from "./values"

export interface ToolInfo {
  icon: string
  title: string
  subtitle?: string
}

type Translate = (key: string, params?: Record<string, string | number>) => string

/** "1 file", "3 questions": the count and the singular or plural word of `base` ("ui.common.file"). */
export function countLabel(count: number, base: string, t: Translate): string {
  if (count <= 0) return ""
  return `${count} ${t(count === 1 ? `${base}.one` : `${base}.other`)}`
}

export function capitalise(text: string): string {
  return text ? text[0]!.toUpperCase() + text.slice(1) : text
}

export function getToolInfo(tool: string, input: Fields = {}, t: Translate = translateUi): ToolInfo {
  const text = (name: string) => asText(input[name])
  switch (tool) {
    case "read":
      return { icon: "glasses", title: t("ui.tool.read"), subtitle: getFilename(text("filePath")) || undefined }
    case "list":
      return { icon: "bullet-list", title: t("ui.tool.list"), subtitle: getFilename(text("path")) || undefined }
    case "glob":
      return { icon: "magnifying-glass-menu", title: t("ui.tool.glob"), subtitle: text("pattern") }
    case "grep":
      return { icon: "magnifying-glass-menu", title: t("ui.tool.grep"), subtitle: text("pattern") }
    case "webfetch":
      return { icon: "window-cursor", title: t("ui.tool.webfetch"), subtitle: text("url") }
    case "task":
      return {
        icon: "task",
        title: capitalise(t("ui.tool.agent", { type: text("subagent_type") || "task" })),
        subtitle: text("description"),
      }
    case "bash":
      return { icon: "console", title: t("ui.tool.shell"), subtitle: text("description") }
    case "edit":
      return { icon: "code-lines", title: t("ui.messagePart.title.edit"), subtitle: getFilename(text("filePath")) || undefined }
    case "write":
      return { icon: "code-lines", title: t("ui.messagePart.title.write"), subtitle: getFilename(text("filePath")) || undefined }
    case "apply_patch":
      return {
        icon: "code-lines",
        title: t("ui.tool.patch"),
        subtitle: countLabel(asList(input.files).length, "ui.common.file", t) || undefined,
      }
    case "todowrite":
      return { icon: "checklist", title: t("ui.tool.todos") }
    case "todoread":
      return { icon: "checklist", title: t("ui.tool.todos.read") }
    case "question":
      return { icon: "bubble-5", title: t("ui.tool.questions") }
    default:
      return { icon: "mcp", title: tool }
  }
}
