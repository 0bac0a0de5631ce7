// A signal that is true while an element has the focus.

import { type Accessor, createEffect, createSignal, onCleanup } from "solid-js"

export function createFocusSignal(element: Accessor<HTMLElement | undefined>): Accessor<boolean> {
  const [focused, setFocused] = createSignal(false)
  createEffect(() => {
    const target = element()
    if (!target) return setFocused(false)
    setFocused(target.ownerDocument.activeElement === target)
    const onFocus = () => setFocused(true)
    const onBlur = () => setFocused(false)
    target.addEventListener("focus", onFocus)
    target.addEventListener("blur", onBlur)
    onCleanup(() => {
      target.removeEventListener("focus", onFocus)
      target.removeEventListener("blur", onBlur)
    })
  })
  return focused
}
