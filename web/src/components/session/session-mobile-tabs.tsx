// `SessionMobileTabs`: on a narrow window, the switch between the conversation and its changes.

import { Tabs } from "@larkspan/ui/tabs"
import { Show } from "solid-js"

export interface SessionMobileTabsProps {
  open: boolean
  /** The tab shown: "session" or "changes". */
  value?: "session" | "changes"
  hasReview: boolean
  reviewCount: number
  onSession: () => void
  onChanges: () => void
  t: (key: string, params?: Record<string, string | number>) => string
}

export function SessionMobileTabs(props: SessionMobileTabsProps) {
  return (
    <Show when={props.open}>
      <Tabs
        data-slot="session-mobile-tabs"
        value={props.value ?? "session"}
        onChange={(value: string) => (value === "changes" ? props.onChanges() : props.onSession())}
        class="h-auto! shrink-0"
      >
        <Tabs.List data-component="session-mobile-tabs" class="grid! grid-cols-2">
          <Tabs.Trigger value="session" class="max-w-none! justify-center">
            {props.t("session.tab.session")}
          </Tabs.Trigger>
          <Tabs.Trigger value="changes" class="max-w-none! justify-center">
            {props.hasReview
              ? props.t("session.review.filesChanged", { count: props.reviewCount })
              : props.t("session.review.change.other")}
          </Tabs.Trigger>
        </Tabs.List>
      </Tabs>
    </Show>
  )
}
