import { createEffect, createMemo, createSignal, For, type JSX, Match, Show, Switch } from "solid-js"
import { Icon } from "../icon"

/** A structured header: title, subtitle, small argument labels and an element at the end. */
export interface TriggerTitle {
  title: string
  titleClass?: string
  subtitle?: string
  subtitleClass?: string
  args?: string[]
  argsClass?: string
  action?: JSX.Element
}

export interface BasicToolProps {
  icon: string
  /** A `TriggerTitle` draws the structured header; any other markup is drawn unchanged. */
  trigger: TriggerTitle | JSX.Element
  /**
   * The body, drawn only while the row is open. A row whose props carry no `children` at all
   * has no body and no disclosure arrow.
   */
  children?: JSX.Element
  hideDetails?: boolean
  defaultOpen?: boolean
  /** Opens the body whenever it becomes true. */
  forceOpen?: boolean
  /** The body cannot be closed. */
  locked?: boolean
  onSubtitleClick?: () => void
}

export function isTriggerTitle(trigger: unknown): trigger is TriggerTitle {
  return (
    !!trigger &&
    typeof trigger === "object" &&
    Object.getPrototypeOf(trigger) === Object.prototype &&
    typeof (trigger as { title?: unknown }).title === "string"
  )
}

/** The collapsible row every tool renderer builds on. */
export function BasicTool(props: BasicToolProps) {
  const [open, setOpen] = createSignal(props.defaultOpen ?? false)
  // Read once: a trigger written inline builds new elements on every read.
  const trigger = createMemo(() => props.trigger)
  createEffect(() => {
    if (props.forceOpen) setOpen(true)
  })
  // Reading `children` would build the body; whether the prop is there is enough here.
  const hasBody = () => "children" in props
  const showBody = () => hasBody() && !props.hideDetails
  const toggle = () => {
    if (!showBody()) return
    if (open() && props.locked) return
    setOpen(!open())
  }
  return (
    <div data-component="basic-tool" data-open={open() ? "" : undefined} data-locked={props.locked ? "" : undefined}>
      <div
        data-component="tool-trigger"
        role="button"
        tabIndex={0}
        aria-expanded={showBody() ? open() : undefined}
        onClick={toggle}
        onKeyDown={(event) => {
          if (event.key !== "Enter" && event.key !== " ") return
          if (event.target !== event.currentTarget) return
          event.preventDefault()
          toggle()
        }}
      >
        <div data-slot="basic-tool-tool-trigger-content">
          <Icon name={props.icon} size="small" />
          <div data-slot="basic-tool-tool-info">
            <Switch fallback={trigger() as JSX.Element}>
              <Match when={isTriggerTitle(trigger()) && (trigger() as TriggerTitle)}>
                {(trigger) => <StructuredTrigger trigger={trigger()} onSubtitleClick={props.onSubtitleClick} />}
              </Match>
            </Switch>
          </div>
        </div>
        <Show when={showBody() && !props.locked}>
          <span data-slot="basic-tool-arrow">
            <Icon name={open() ? "chevron-down" : "chevron-right"} size="small" />
          </span>
        </Show>
      </div>
      <Show when={showBody() && open()}>
        <div data-slot="basic-tool-content">{props.children}</div>
      </Show>
    </div>
  )
}

function StructuredTrigger(props: { trigger: TriggerTitle; onSubtitleClick?: () => void }) {
  return (
    <div data-slot="basic-tool-tool-info-structured">
      <div data-slot="basic-tool-tool-info-main">
        <span data-slot="basic-tool-tool-title" class={props.trigger.titleClass}>
          {props.trigger.title}
        </span>
        <Show when={props.trigger.subtitle}>
          <span
            data-slot="basic-tool-tool-subtitle"
            data-clickable={props.onSubtitleClick ? "" : undefined}
            class={[props.trigger.subtitleClass, props.onSubtitleClick ? "clickable" : undefined].filter(Boolean).join(" ") || undefined}
            onClick={(event) => {
              if (!props.onSubtitleClick) return
              event.stopPropagation()
              props.onSubtitleClick()
            }}
          >
            {props.trigger.subtitle}
          </span>
        </Show>
        <For each={props.trigger.args ?? []}>
          {(arg) => (
            <span data-slot="basic-tool-tool-arg" class={props.trigger.argsClass}>
              {arg}
            </span>
          )}
        </For>
      </div>
      <Show when={props.trigger.action}>{props.trigger.action}</Show>
    </div>
  )
}

/** The row of a tool without a renderer of its own. */
export function GenericTool(props: { tool: string; hideDetails?: boolean }) {
  return <BasicTool icon="mcp" trigger={{ title: props.tool }} hideDetails={props.hideDetails} />
}
