// The task row: a sub-agent's tool calls, or the call its pending permission is about.

import { createAutoScroll } from "@larkspan/ui/auto-scroll"
import { BasicTool, GenericTool } from "@larkspan/ui/basic-tool"
import { useI18n } from "@larkspan/ui/context/i18n"
import { Icon } from "@larkspan/ui/icon"
import { createMemo, For, Show } from "solid-js"
import { Dynamic } from "solid-js/web"
import { useData } from "../../timeline/data"
import { relativizeProjectPaths } from "../relativize"
import { PermissionActions } from "./permission-actions"
import { type ToolRendererProps, ToolRegistry, type ToolStatus } from "./registry"
import { findToolPart, getSessionToolParts } from "./session-tool-parts"
import { capitalise, getToolInfo } from "./tool-info"
import { asFields, asText } from "./values"

export function TaskTool(props: ToolRendererProps) {
  const i18n = useI18n()
  const data = useData()
  const childID = () => asText(props.metadata.sessionId)
  const title = () => capitalise(i18n.t("ui.tool.agent", { type: asText(props.input.subagent_type) || props.tool }))
  const description = () => asText(props.input.description)
  const openChild = () => {
    const id = childID()
    if (id) data.navigateToSession(id)
  }
  const childPermission = createMemo(() => {
    const id = childID()
    return id ? data.store.permission[id]?.[0] : undefined
  })
  const askedPart = createMemo(() => {
    const request = childPermission()
    const id = childID()
    return request && id ? findToolPart(data.store, id, request.tool) : undefined
  })
  const row = (open: boolean, body: boolean) => (
    <BasicTool
      icon="task"
      trigger={{ title: title(), subtitle: description() }}
      onSubtitleClick={childID() ? openChild : undefined}
      hideDetails={props.hideDetails}
      defaultOpen={open}
      forceOpen={props.forceOpen}
      locked={props.locked}
      {...(body ? { children: <ChildTools sessionID={childID()} /> } : {})}
    />
  )
  return (
    <div data-component="task-tool" data-waiting-permission={childPermission() ? "" : undefined}>
      <Show when={childPermission()} fallback={row(props.defaultOpen ?? true, true)}>
        {(request) => (
          <>
            <Show when={askedPart()} fallback={row(true, false)}>
              {(part) => {
                const state = () => part().state
                return (
                  <Show when={ToolRegistry.render(part().tool)} keyed fallback={<GenericTool tool={part().tool} />}>
                    {(renderer) => (
                      <Dynamic
                        component={renderer}
                        tool={part().tool}
                        input={asFields(state().input)}
                        metadata={{ ...asFields(request().metadata), ...asFields((state() as { metadata?: unknown }).metadata) }}
                        output={state().status === "completed" ? (state() as { output: string }).output : undefined}
                        status={state().status as ToolStatus}
                        forceOpen
                        defaultOpen
                        locked
                      />
                    )}
                  </Show>
                )
              }}
            </Show>
            <PermissionActions request={request()} />
          </>
        )}
      </Show>
    </div>
  )
}

/** The sub-agent's tool calls, following the newest at the bottom. */
function ChildTools(props: { sessionID: string | undefined }) {
  const i18n = useI18n()
  const data = useData()
  const parts = createMemo(() => (props.sessionID ? getSessionToolParts(data.store, props.sessionID) : []))
  const scroll = createAutoScroll({ working: () => true, overflowAnchor: "auto" })
  return (
    <div data-component="task-tools" data-scrollable ref={scroll.scrollRef} onScroll={() => scroll.handleScroll()}>
      <div ref={scroll.contentRef}>
        <For each={parts()}>
          {(part) => {
            const info = createMemo(() => getToolInfo(part.tool, asFields(part.state.input), i18n.t))
            const subtitle = () => {
              const own = info().subtitle
              if (own) return relativizeProjectPaths(own, data.directory)
              const state = part.state
              return state.status === "running" || state.status === "completed" ? (state.title ?? "") : ""
            }
            return (
              <div data-slot="task-tool-item" data-status={part.state.status}>
                <Icon name={info().icon} size="small" />
                <span data-slot="task-tool-title">{info().title}</span>
                <Show when={subtitle()}>
                  <span data-slot="task-tool-subtitle">{subtitle()}</span>
                </Show>
              </div>
            )
          }}
        </For>
      </div>
    </div>
  )
}

ToolRegistry.register({ name: "task", render: TaskTool })
