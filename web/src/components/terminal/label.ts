// The label a terminal tab shows: a title the user gave stays as it is; a default title follows
// the interface language.

import { defaultTitle, isTitleNumber } from "../../context/terminal/record"

type Translate = (key: "terminal.title" | "terminal.title.numbered", params?: { number: number }) => string

export function terminalTabLabel(input: { title?: string; titleNumber?: number; t: Translate }): string {
  const title = input.title ?? ""
  const number = isTitleNumber(input.titleNumber) ? input.titleNumber : undefined
  if (title && (number === undefined || title !== defaultTitle(number))) return title
  if (number !== undefined) return input.t("terminal.title.numbered", { number })
  return title || input.t("terminal.title")
}
