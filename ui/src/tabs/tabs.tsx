import { Tabs as Kobalte } from "@kobalte/core/tabs"
import { type ComponentProps, type JSX, Show, splitProps } from "solid-js"

type RootProps = ComponentProps<typeof Kobalte> & {
  variant?: "normal" | "alt" | "pill" | "settings"
}

function Root(props: RootProps) {
  const [local, rest] = splitProps(props, ["variant", "orientation"])
  const orientation = () => local.orientation ?? "horizontal"
  return (
    <Kobalte
      data-component="tabs"
      data-variant={local.variant ?? "normal"}
      data-orientation={orientation()}
      orientation={orientation()}
      {...rest}
    />
  )
}

const List = (props: ComponentProps<typeof Kobalte.List>) => <Kobalte.List data-slot="tabs-list" {...props} />

export interface TabsTriggerProps {
  value: string
  disabled?: boolean
  /** A close element beside the trigger. */
  closeButton?: JSX.Element
  hideCloseButton?: boolean
  /** Called on a middle-button click on the trigger's wrapper. */
  onMiddleClick?: () => void
  classes?: { button?: string }
  class?: string
  children?: JSX.Element
}

function Trigger(props: TabsTriggerProps) {
  return (
    <div
      data-slot="tabs-trigger-wrapper"
      class={props.class}
      onMouseDown={(event) => {
        // The middle button would start the browser's auto-scroll.
        if (event.button === 1 && props.onMiddleClick) event.preventDefault()
      }}
      onAuxClick={(event) => {
        if (event.button !== 1 || !props.onMiddleClick) return
        event.preventDefault()
        props.onMiddleClick()
      }}
    >
      <Kobalte.Trigger data-slot="tabs-trigger" value={props.value} disabled={props.disabled} class={props.classes?.button}>
        {props.children}
      </Kobalte.Trigger>
      <Show when={props.closeButton}>
        <div data-slot="tabs-trigger-close-button" data-hidden={props.hideCloseButton ? "" : undefined}>
          {props.closeButton}
        </div>
      </Show>
    </div>
  )
}

const Content = (props: ComponentProps<typeof Kobalte.Content>) => (
  <Kobalte.Content data-slot="tabs-content" {...props} />
)

const SectionTitle = (props: ComponentProps<"div">) => <div data-slot="tabs-section-title" {...props} />

export const Tabs = Object.assign(Root, { List, Trigger, Content, SectionTitle })
