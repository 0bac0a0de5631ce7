// The inline editor: a text that turns into an input while it is being edited. One controller
// per shell, so at most one item is edited at a time.

import { createSignal, type JSX, onCleanup, Show } from "solid-js"

export function createInlineEditorController() {
  const [editor, setEditor] = createSignal<{ active: string; value: string }>({ active: "", value: "" })

  const editorOpen = (id: string) => editor().active === id
  const editorValue = () => editor().value
  const openEditor = (id: string, value: string) => {
    if (!id) return
    setEditor({ active: id, value })
  }
  const closeEditor = () => setEditor({ active: "", value: "" })
  const saveEditor = (onSave: (value: string) => void) => {
    const value = editor().value.trim()
    closeEditor()
    if (value) onSave(value)
  }
  const editorKeyDown = (event: KeyboardEvent, onSave: (value: string) => void) => {
    if (event.key === "Enter" && !event.isComposing) {
      event.preventDefault()
      saveEditor(onSave)
    } else if (event.key === "Escape") {
      event.preventDefault()
      closeEditor()
    }
  }

  function InlineEditor(props: {
    id: string
    value: () => string
    onSave: (value: string) => void
    class?: string
    displayClass?: string
    editing?: boolean
    stopPropagation?: boolean
    openOnDblClick?: boolean
  }) {
    const editing = () => props.editing ?? editorOpen(props.id)
    const stop = (event: Event) => {
      if (props.stopPropagation) event.stopPropagation()
    }
    const stoppers = {
      onPointerDown: stop,
      onMouseDown: stop,
      onTouchStart: stop,
      onClick: stop,
    } satisfies JSX.HTMLAttributes<HTMLElement>
    return (
      <Show
        when={editing()}
        fallback={
          <span
            data-slot="inline-text"
            class={props.displayClass ?? props.class}
            {...stoppers}
            onDblClick={(event) => {
              stop(event)
              if (props.openOnDblClick !== false) openEditor(props.id, props.value())
            }}
          >
            {props.value()}
          </span>
        }
      >
        <input
          data-slot="inline-input"
          class={props.class}
          value={editorValue()}
          ref={(input) => {
            const frame = requestAnimationFrame(() => {
              input.focus()
              input.select()
            })
            onCleanup(() => cancelAnimationFrame(frame))
          }}
          {...stoppers}
          onDblClick={stop}
          onInput={(event) => setEditor((current) => ({ ...current, value: event.currentTarget.value }))}
          onKeyDown={(event) => {
            event.stopPropagation()
            editorKeyDown(event, props.onSave)
          }}
          onKeyUp={(event) => event.stopPropagation()}
          onBlur={() => closeEditor()}
        />
      </Show>
    )
  }

  return { editor, editorOpen, editorValue, openEditor, closeEditor, saveEditor, editorKeyDown, setEditor, InlineEditor }
}

export type InlineEditorController = ReturnType<typeof createInlineEditorController>
