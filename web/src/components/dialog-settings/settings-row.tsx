import type { JSX } from "solid-js"

export interface SettingsRowProps {
  title: JSX.Element
  description?: JSX.Element
  /** The row's control. */
  children?: JSX.Element
}

/** One setting: title and description on the left, its control on the right. */
export function SettingsRow(props: SettingsRowProps) {
  return (
    <div
      data-component="settings-row"
      class="flex flex-wrap items-center justify-between gap-x-6 gap-y-2 border-b border-(--border-weak-base) py-3 last:border-b-0"
    >
      <div class="flex min-w-0 flex-1 flex-col gap-0.5">
        <span data-slot="settings-row-title" class="text-sm font-medium text-(--text-strong)">
          {props.title}
        </span>
        <span data-slot="settings-row-description" class="text-xs text-(--text-weak)">
          {props.description}
        </span>
      </div>
      <div data-slot="settings-row-control" class="flex shrink-0 items-center">
        {props.children}
      </div>
    </div>
  )
}

export function SettingsSection(props: { title: JSX.Element; children?: JSX.Element }) {
  return (
    <section data-component="settings-section" class="flex flex-col gap-1">
      <h3 class="text-xs font-medium text-(--text-weak)">{props.title}</h3>
      <div class="flex flex-col rounded-md bg-(--surface-raised-base) px-4">{props.children}</div>
    </section>
  )
}
