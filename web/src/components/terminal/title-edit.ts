// The rules of a tab's inline title field.

/** The title to save, or undefined when the field holds nothing new. */
export function titleToSave(input: string, current: string): string | undefined {
  const title = input.trim()
  return title && title !== current ? title : undefined
}

/** Enter during input-method composition confirms the composition; it never saves. */
export function isComposingEnter(event: Pick<KeyboardEvent, "key" | "isComposing" | "keyCode">): boolean {
  return event.key === "Enter" && (event.isComposing || event.keyCode === 229)
}

/** Leaving the field saves only after it has had focus this long, so a stray blur does not. */
export const BLUR_SAVE_DELAY_MS = 100
