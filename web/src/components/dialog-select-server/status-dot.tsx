import type { HealthResult } from "../../context/server-health"
import { healthState } from "./health-map"

export function StatusDot(props: { health: HealthResult | undefined }) {
  return <span data-slot="server-status-dot" data-status={healthState(props.health)} aria-hidden="true" />
}
