// One server of the dialog: its status, name and version, the default badge and the current label.

import { Tooltip } from "@larkspan/ui/tooltip"
import { createSignal, Show } from "solid-js"
import { useLanguage } from "../../context/language"
import type { HealthResult } from "../../context/server-health"
import { serverDisplayName } from "../../context/server-url"
import { StatusDot } from "./status-dot"

export interface ServerRowProps {
  url: string
  health: HealthResult | undefined
  isDefault: boolean
  isCurrent: boolean
}

export function ServerRow(props: ServerRowProps) {
  const language = useLanguage()
  const [cut, setCut] = createSignal(false)
  let label: HTMLSpanElement | undefined
  const name = () => serverDisplayName(props.url)
  const version = () => props.health?.version

  return (
    <div
      data-component="server-row"
      data-unhealthy={props.health?.healthy === false ? "" : undefined}
      onPointerEnter={() => setCut(label !== undefined && label.scrollWidth > label.clientWidth)}
    >
      <StatusDot health={props.health} />
      <Tooltip inactive={!cut()} value={[name(), version()].filter(Boolean).join(" ")}>
        <span ref={label} data-slot="server-row-label">
          <span data-slot="server-row-name">{name()}</span>
          <Show when={version()}>
            <span data-slot="server-row-version">{version()}</span>
          </Show>
        </span>
      </Tooltip>
      <Show when={props.isDefault}>
        <span data-slot="server-row-badge">{language.t("dialog.server.status.default")}</span>
      </Show>
      <Show when={props.isCurrent}>
        <span data-slot="server-row-current">{language.t("dialog.server.current")}</span>
      </Show>
    </div>
  )
}
