import { DropdownMenu } from "@larkspan/ui/dropdown-menu"
import { IconButton } from "@larkspan/ui/icon-button"
import { Show } from "solid-js"
import type { MessageTimelineProps } from "./message-timeline"

type HeaderProps = Pick<
  MessageTimelineProps,
  | "title"
  | "parentID"
  | "sessionID"
  | "titleState"
  | "titleRef"
  | "openTitleEditor"
  | "closeTitleEditor"
  | "saveTitleEditor"
  | "onTitleDraft"
  | "onTitleMenuOpen"
  | "onTitlePendingRename"
  | "onNavigateParent"
  | "onArchiveSession"
  | "onDeleteSession"
  | "t"
>

/** The session's sticky title bar: back to the parent, the title and its in-place editor, More. */
export function TimelineHeader(props: HeaderProps) {
  return (
    // The header lives inside the scroller: its right padding keeps More clear of WebKitGTK's
    // overlay scrollbar, which takes pointer presses in the 20 px along the scroller's edge.
    <div
      data-component="session-timeline-header"
      class="sticky top-0 z-20 flex h-10 shrink-0 items-center gap-1 bg-(--background-stronger) pr-5 pl-2"
    >
      <Show when={props.parentID}>
        <IconButton
          icon="arrow-left"
          variant="ghost"
          aria-label={props.t("common.goBack")}
          onClick={() => props.onNavigateParent()}
        />
      </Show>
      <Show
        when={props.titleState.editing}
        fallback={
          <h1
            data-slot="session-timeline-title"
            class="min-w-0 flex-1 truncate text-sm font-medium text-(--text-strong)"
            onDblClick={() => props.openTitleEditor()}
          >
            {props.title}
          </h1>
        }
      >
        <input
          ref={props.titleRef}
          data-slot="session-timeline-title-input"
          class="min-w-0 flex-1 rounded-sm border border-(--border-weak-base) bg-transparent px-1 text-sm"
          value={props.titleState.draft}
          disabled={props.titleState.saving}
          onInput={(event) => props.onTitleDraft(event.currentTarget.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") {
              event.preventDefault()
              void props.saveTitleEditor()
            } else if (event.key === "Escape") {
              event.preventDefault()
              event.stopPropagation()
              props.closeTitleEditor()
            }
          }}
          onBlur={() => {
            if (!props.titleState.saving) props.closeTitleEditor()
          }}
        />
      </Show>
      <Show when={props.sessionID}>
        {(sessionID) => (
          <DropdownMenu open={props.titleState.menuOpen} onOpenChange={(open) => props.onTitleMenuOpen(open)}>
            <DropdownMenu.Trigger
              as={IconButton}
              icon="dot-grid"
              variant="ghost"
              aria-label={props.t("common.moreOptions")}
            />
            <DropdownMenu.Portal>
              <DropdownMenu.Content
                onCloseAutoFocus={(event: Event) => {
                  if (!props.titleState.pendingRename) return
                  // Renaming moves the focus into the title editor, not back to the menu's trigger.
                  event.preventDefault()
                  props.onTitlePendingRename(false)
                  props.openTitleEditor()
                }}
              >
                <DropdownMenu.Item
                  onSelect={() => {
                    props.onTitlePendingRename(true)
                    props.onTitleMenuOpen(false)
                  }}
                >
                  <DropdownMenu.ItemLabel>{props.t("common.rename")}</DropdownMenu.ItemLabel>
                </DropdownMenu.Item>
                <DropdownMenu.Item onSelect={() => props.onArchiveSession(sessionID())}>
                  <DropdownMenu.ItemLabel>{props.t("common.archive")}</DropdownMenu.ItemLabel>
                </DropdownMenu.Item>
                <DropdownMenu.Separator />
                <DropdownMenu.Item onSelect={() => props.onDeleteSession(sessionID())}>
                  <DropdownMenu.ItemLabel>{props.t("common.delete")}</DropdownMenu.ItemLabel>
                </DropdownMenu.Item>
              </DropdownMenu.Content>
            </DropdownMenu.Portal>
          </DropdownMenu>
        )}
      </Show>
    </div>
  )
}
