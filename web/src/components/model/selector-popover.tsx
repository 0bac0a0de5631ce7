// A non-modal popover above its trigger that closes on Escape (which goes no further), on a
// press outside and when the focus leaves it. Closed from outside, it leaves the focus where the
// person put it instead of moving it back to the trigger.

import { Popover as Kobalte } from "@kobalte/core/popover"
import { createEffect, createSignal, type JSX, onCleanup, type ValidComponent } from "solid-js"

export interface SelectorPopoverProps {
  /** The trigger's element or component (default a `div`). */
  triggerAs?: ValidComponent
  triggerProps?: Record<string, unknown>
  /** A title for screen readers. */
  title: string
  /** The content; `close` closes the popover and gives the focus back to the trigger. */
  content: (close: () => void) => JSX.Element
  /** The trigger's content. */
  children?: JSX.Element
  contentProps?: Record<string, unknown>
}

export function SelectorPopover(props: SelectorPopoverProps) {
  const [open, setOpen] = createSignal(false)
  const [trigger, setTrigger] = createSignal<HTMLElement>()
  const [content, setContent] = createSignal<HTMLElement>()
  let restoreFocus = true

  const close = (fromOutside: boolean) => {
    restoreFocus = !fromOutside
    setOpen(false)
  }

  createEffect(() => {
    if (!open()) return
    const inside = (target: EventTarget | null) =>
      target instanceof Node && Boolean(trigger()?.contains(target) || content()?.contains(target))
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return
      event.preventDefault()
      event.stopPropagation()
      close(false)
    }
    const onOutside = (event: Event) => {
      if (!inside(event.target)) close(true)
    }
    window.addEventListener("keydown", onKeyDown, true)
    window.addEventListener("pointerdown", onOutside, true)
    window.addEventListener("focusin", onOutside, true)
    onCleanup(() => {
      window.removeEventListener("keydown", onKeyDown, true)
      window.removeEventListener("pointerdown", onOutside, true)
      window.removeEventListener("focusin", onOutside, true)
    })
  })

  return (
    <Kobalte
      open={open()}
      onOpenChange={(next) => (next ? ((restoreFocus = true), setOpen(true)) : close(false))}
      modal={false}
      placement="top-start"
      gutter={8}
    >
      <Kobalte.Trigger ref={setTrigger} as={props.triggerAs ?? "div"} {...props.triggerProps}>
        {props.children}
      </Kobalte.Trigger>
      <Kobalte.Portal>
        <Kobalte.Content
          ref={setContent}
          data-component="selector-popover"
          class="flex h-[20rem] w-[18rem] flex-col overflow-hidden rounded-md border border-(--border-base) bg-(--surface-raised-stronger) shadow-lg"
          onCloseAutoFocus={(event: Event) => {
            if (!restoreFocus) event.preventDefault()
          }}
          // Outside presses and Escape are handled above, before anything else sees them.
          onInteractOutside={(event: Event) => event.preventDefault()}
          onEscapeKeyDown={(event: Event) => event.preventDefault()}
          {...props.contentProps}
        >
          <Kobalte.Title class="sr-only">{props.title}</Kobalte.Title>
          {props.content(() => close(false))}
        </Kobalte.Content>
      </Kobalte.Portal>
    </Kobalte>
  )
}
