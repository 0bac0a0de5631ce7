// The find bar of a code view. Its English texts are fixed, as in every web view's own find bar.

import { Show } from "solid-js"
import { Icon } from "../../icon"
import { isComposing } from "../composing"
import { type Find, findCounter } from "./create-find"

export function FindBar(props: { find: Find }) {
  const stop = (event: Event) => event.stopPropagation()
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Escape") {
      event.preventDefault()
      event.stopPropagation()
      props.find.close()
      return
    }
    if (event.key === "Enter") {
      if (isComposing(event)) return
      event.preventDefault()
      props.find.step(event.shiftKey ? -1 : 1)
    }
  }
  return (
    <Show when={props.find.isOpen()}>
      <div
        ref={(element) => props.find.setBar(element)}
        data-component="code-find"
        onPointerDown={stop}
        onMouseDown={stop}
        onClick={stop}
      >
        <Icon name="magnifying-glass" size="small" />
        <input
          ref={(element) => props.find.setInput(element)}
          data-slot="code-find-input"
          type="text"
          placeholder="Find"
          aria-label="Find"
          spellcheck={false}
          autocomplete="off"
          value={props.find.query()}
          onInput={(event) => props.find.input(event.currentTarget.value)}
          onKeyDown={onKeyDown}
        />
        <span data-slot="code-find-count">{findCounter(props.find.index(), props.find.count())}</span>
        <button
          type="button"
          data-slot="code-find-previous"
          aria-label="Previous match"
          title="Previous match"
          disabled={props.find.count() === 0}
          onClick={() => props.find.step(-1)}
        >
          <Icon name="chevron-down" size="small" data-flip="" />
        </button>
        <button
          type="button"
          data-slot="code-find-next"
          aria-label="Next match"
          title="Next match"
          disabled={props.find.count() === 0}
          onClick={() => props.find.step(1)}
        >
          <Icon name="chevron-down" size="small" />
        </button>
        <button
          type="button"
          data-slot="code-find-close"
          aria-label="Close search"
          title="Close search"
          onClick={() => props.find.close()}
        >
          <Icon name="close-small" size="small" />
        </button>
      </div>
    </Show>
  )
}
