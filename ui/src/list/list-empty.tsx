import { type JSX, Match, Show, Switch } from "solid-js"
import { useI18n } from "../context/i18n"

export interface ListEmptyProps {
  loading: boolean
  filter: string
  loadingMessage?: JSX.Element
  emptyMessage?: JSX.Element
}

/** What an empty list says: loading, the caller's message, or that nothing matched the filter. */
export function ListEmpty(props: ListEmptyProps) {
  const i18n = useI18n()
  return (
    <div data-slot="list-empty-state">
      <div data-slot="list-message">
        <Switch
          fallback={
            <>
              {i18n.t("ui.list.emptyWithFilter.prefix")}{" "}
              <span data-slot="list-filter">{`"${props.filter}"`}</span>
              <Show when={i18n.t("ui.list.emptyWithFilter.suffix")}>{(suffix) => <> {suffix()}</>}</Show>
            </>
          }
        >
          <Match when={props.loading}>{props.loadingMessage ?? i18n.t("ui.list.loading")}</Match>
          <Match when={props.emptyMessage !== undefined}>{props.emptyMessage}</Match>
          <Match when={!props.filter}>{i18n.t("ui.list.empty")}</Match>
        </Switch>
      </div>
    </div>
  )
}
