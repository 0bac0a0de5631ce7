// The faint logo mark over a short text: what an empty review or tab area shows.

import logoUrl from "../../assets/larkspan-logo.svg"

export function EmptyState(props: { text: string }) {
  return (
    <div data-slot="session-empty-state" class="flex h-full flex-col items-center justify-center gap-3 p-6 text-center">
      <img src={logoUrl} alt="" class="size-12 opacity-20 grayscale" />
      <p class="text-sm text-(--text-weak)">{props.text}</p>
    </div>
  )
}
