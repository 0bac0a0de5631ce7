import { type ComponentProps, For, Match, splitProps, Switch } from "solid-js"
import { type DiffCounts, diffBars, sumChanges } from "./bars"

export interface DiffChangesProps extends ComponentProps<"div"> {
  /** One record, or a list of them that is summed. */
  changes: DiffCounts | DiffCounts[] | undefined
  variant?: "default" | "bars"
}

const COLOURS = {
  added: "var(--icon-diff-add-base)",
  deleted: "var(--icon-diff-delete-base)",
  neutral: "var(--icon-weak-base)",
} as const

function barColours(additions: number, deletions: number): string[] {
  const bars = diffBars(additions, deletions)
  return [
    ...Array<string>(bars.added).fill(COLOURS.added),
    ...Array<string>(bars.deleted).fill(COLOURS.deleted),
    ...Array<string>(bars.neutral).fill(COLOURS.neutral),
  ].slice(0, 5)
}

/** The change counter: "+A -D", or five bars that show the share of each. */
export function DiffChanges(props: DiffChangesProps) {
  const [local, rest] = splitProps(props, ["changes", "variant"])
  const totals = () => sumChanges(local.changes)
  const variant = () => local.variant ?? "default"

  return (
    <Switch>
      <Match when={variant() === "bars"}>
        <div data-component="diff-changes" data-variant="bars" {...rest}>
          <svg viewBox="0 0 18 12" fill="none" aria-hidden="true">
            <For each={barColours(totals().additions, totals().deletions)}>
              {(colour, index) => <rect x={4 * index()} y="0" width="2" height="12" rx="1" fill={colour} />}
            </For>
          </svg>
        </div>
      </Match>
      <Match when={totals().additions + totals().deletions > 0}>
        <div data-component="diff-changes" data-variant="default" {...rest}>
          <span data-slot="diff-changes-additions">{`+${totals().additions}`}</span>
          <span data-slot="diff-changes-deletions">{`-${totals().deletions}`}</span>
        </div>
      </Match>
    </Switch>
  )
}
