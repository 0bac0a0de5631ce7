// The editor's placeholder: the shell text, a summary request for comments, or an example prompt.

export const EXAMPLE_COUNT = 25
export const EXAMPLE_INTERVAL_MS = 6500

type Translate = (key: string, params?: Record<string, string | number>) => string

export function promptPlaceholder(input: { mode: "normal" | "shell"; commentCount: number; example: number; t: Translate }): string {
  if (input.mode === "shell") return input.t("prompt.placeholder.shell")
  if (input.commentCount > 1) return input.t("prompt.placeholder.summarizeComments")
  if (input.commentCount === 1) return input.t("prompt.placeholder.summarizeComment")
  const index = ((input.example % EXAMPLE_COUNT) + EXAMPLE_COUNT) % EXAMPLE_COUNT
  return input.t("prompt.placeholder.normal", { example: input.t(`prompt.example.${index + 1}`) })
}
