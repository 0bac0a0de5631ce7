import { Tooltip as Kobalte, type TooltipRootProps } from "@kobalte/core/tooltip"
import { createSignal, type JSX, Show, splitProps } from "solid-js"

export type TooltipPlacement = NonNullable<TooltipRootProps["placement"]>

export interface TooltipProps extends Omit<TooltipRootProps, "children" | "open" | "placement"> {
  /** The tooltip's content. */
  value: JSX.Element
  placement?: TooltipPlacement
  /** Render the children alone, with no tooltip. */
  inactive?: boolean
  forceOpen?: boolean
  contentClass?: string
  contentStyle?: JSX.CSSProperties
  children?: JSX.Element
}

/** Whether focus came from the keyboard (a click's focus opens no tooltip). */
function focusVisible(element: Element): boolean {
  try {
    return element.matches(":focus-visible")
  } catch {
    return false
  }
}

/**
 * A tooltip around any children. It opens on hover, as the accessible kit decides, and
 * also while keyboard focus is anywhere inside its trigger.
 */
export function Tooltip(props: TooltipProps) {
  const [local, rest] = splitProps(props, [
    "value",
    "placement",
    "inactive",
    "forceOpen",
    "contentClass",
    "contentStyle",
    "children",
    "onOpenChange",
  ])
  const [hovered, setHovered] = createSignal(false)
  const [focused, setFocused] = createSignal(false)
  const placement = () => local.placement ?? "top"

  return (
    <Show when={!local.inactive} fallback={local.children}>
      <Kobalte
        gutter={4}
        placement={placement()}
        open={Boolean(local.forceOpen) || hovered() || focused()}
        onOpenChange={(open) => {
          setHovered(open)
          if (!open) setFocused(false)
          local.onOpenChange?.(open)
        }}
        {...rest}
      >
        <Kobalte.Trigger
          as="div"
          data-slot="tooltip-trigger"
          onFocusIn={(event: FocusEvent) => setFocused(focusVisible(event.target as Element))}
          onFocusOut={(event: FocusEvent & { currentTarget: HTMLElement }) => {
            if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setFocused(false)
          }}
          onPointerDown={() => setFocused(false)}
        >
          {local.children}
        </Kobalte.Trigger>
        <Kobalte.Portal>
          <Kobalte.Content
            data-component="tooltip"
            data-placement={placement()}
            data-force-open={local.forceOpen ? "" : undefined}
            class={local.contentClass}
            style={local.contentStyle}
          >
            {local.value}
          </Kobalte.Content>
        </Kobalte.Portal>
      </Kobalte>
    </Show>
  )
}
