// A signal that is true while an element has the focus.

import { type Accessor, createEffect, createSignal, onCleanup } from "solid-js"

export function createFocusSignal(element: HTMLElement | Accessor<HTMLElement | undefined>): Accessor<boolean> {
  const [focused, setFocused] = createSignal(false)
  const target = typeof element === "function" ? element : () => element
  createEffect(() => {
    const current = target()
    if (!current) return setFocused(false)
    setFocused(current.ownerDocument.activeElement === current)
    const onFocus = () => setFocused(true)
    const onBlur = () => setFocused(false)
    current.addEventListener("focus", onFocus)
    current.addEventListener("blur", onBlur)
    onCleanup(() => {
      current.removeEventListener("focus", onFocus)
      current.removeEventListener("blur", onBlur)
    })
  })
  return focused
}
