/** Enter while an input method composes belongs to the composition (WebKit reports key code 229). */
export function isComposing(event: KeyboardEvent): boolean {
  return event.isComposing || event.keyCode === 229
}
