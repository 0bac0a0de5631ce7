// A file tab of the strip that the user can drag to reorder; invisible while dragged (the drag
// overlay shows it instead). Its close button shows on hover; a middle click also closes it.

import { IconButton } from "@larkspan/ui/icon-button"
import { Tabs } from "@larkspan/ui/tabs"
import { TooltipKeybind } from "@larkspan/ui/tooltip"
import { createSortable } from "@thisbeyond/solid-dnd"
import { FileVisual } from "./file-visual"

export interface SortableTabProps {
  tab: string
  /** The tab's file path. */
  path: string
  active: boolean
  onTabClose: (tab: string) => void
  closeLabel: string
  closeKeybind: string
}

export function SortableTab(props: SortableTabProps) {
  const sortable = createSortable(props.tab)
  return (
    // biome-ignore lint: the sortable's ref and activators come from the drag-and-drop kit.
    <div
      ref={sortable.ref}
      data-slot="sortable-tab"
      data-tab={props.tab}
      class="group/tab h-full shrink-0"
      style={{ opacity: sortable.isActiveDraggable ? 0 : 1, ...transform(sortable.transform) }}
      {...sortable.dragActivators}
    >
      <Tabs.Trigger
        value={props.tab}
        class="h-full"
        onMiddleClick={() => props.onTabClose(props.tab)}
        closeButton={
          <TooltipKeybind title={props.closeLabel} keybind={props.closeKeybind} placement="bottom">
            <IconButton
              icon="close-small"
              variant="ghost"
              size="small"
              aria-label={props.closeLabel}
              class="opacity-0 group-hover/tab:opacity-100 focus-visible:opacity-100"
              onPointerDown={(event) => event.stopPropagation()}
              onClick={() => props.onTabClose(props.tab)}
            />
          </TooltipKeybind>
        }
      >
        <FileVisual path={props.path} active={props.active} />
      </Tabs.Trigger>
    </div>
  )
}

// Movement held to the strip's axis.
function transform(value: { x: number; y: number } | null | undefined) {
  return value ? { transform: `translate3d(${value.x}px, 0, 0)` } : {}
}
