// The header's way into the context tab: a button whose tooltip sums up the session's context
// usage; a click opens the "context" tab (and the panel that shows it).

import { Icon } from "@larkspan/ui/icon"
import { Tooltip } from "@larkspan/ui/tooltip"
import { createMemo } from "solid-js"
import { formatCost, formatNumber, MISSING } from "./context-format"
import { getSessionContextMetrics, type MetricsMessage, type MetricsProvider } from "./context-metrics"

export interface ContextUsageButtonProps {
  messages: readonly MetricsMessage[]
  providers: readonly MetricsProvider[]
  locale: string
  onOpen: () => void
  t: (key: string) => string
}

export function ContextUsageButton(props: ContextUsageButtonProps) {
  const metrics = createMemo(() => getSessionContextMetrics(props.messages, props.providers))
  const usage = () => {
    const value = metrics().context?.usage
    return value === null || value === undefined ? MISSING : `${formatNumber(value, props.locale)}%`
  }
  return (
    <Tooltip
      placement="bottom"
      value={
        <div data-slot="context-usage-tooltip" class="flex flex-col gap-0.5 text-xs">
          <span class="font-medium">{props.t("context.usage.view")}</span>
          <span>
            {props.t("context.usage.tokens")}: {formatNumber(metrics().context?.total, props.locale)}
          </span>
          <span>
            {props.t("context.usage.usage")}: {usage()}
          </span>
          <span>
            {props.t("context.usage.cost")}: {formatCost(metrics().totalCost, props.locale)}
          </span>
          <span class="text-(--text-weak)">{props.t("context.usage.clickToView")}</span>
        </div>
      }
    >
      <button
        type="button"
        data-slot="context-usage-button"
        aria-label={props.t("context.usage.view")}
        class="flex size-8 items-center justify-center rounded-md hover:bg-(--surface-raised-base)"
        onClick={() => props.onOpen()}
      >
        <Icon name="brain" size="small" />
      </button>
    </Tooltip>
  )
}
