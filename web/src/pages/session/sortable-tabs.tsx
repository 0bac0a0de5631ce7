// A row of tabs that the user reorders by dragging; the page decides where a dragged tab goes.

import {
  closestCenter,
  createSortable,
  DragDropProvider,
  DragDropSensors,
  type DragEvent,
  SortableProvider,
  transformStyle,
} from "@thisbeyond/solid-dnd"
import { For, type JSX } from "solid-js"

export interface SortableTabsProps {
  ids: string[]
  tab: (id: string) => JSX.Element
  onDragStart: (id: string) => void
  /** The dragged tab is over another one. */
  onDragOver: (dragged: string, over: string) => void
  onDragEnd: () => void
}

function SortableTab(props: { id: string; children: JSX.Element }) {
  const sortable = createSortable(props.id)
  return (
    <div
      ref={sortable.ref}
      data-slot="sortable-tab"
      data-dragging={sortable.isActiveDraggable ? "" : undefined}
      style={transformStyle(sortable.transform)}
      {...sortable.dragActivators}
    >
      {props.children}
    </div>
  )
}

export function SortableTabs(props: SortableTabsProps) {
  const over = (event: DragEvent) => {
    if (event.draggable && event.droppable) props.onDragOver(String(event.draggable.id), String(event.droppable.id))
  }
  return (
    <DragDropProvider
      collisionDetector={closestCenter}
      onDragStart={(event) => props.onDragStart(String(event.draggable.id))}
      onDragOver={over}
      onDragEnd={() => props.onDragEnd()}
    >
      <DragDropSensors />
      <SortableProvider ids={props.ids}>
        <For each={props.ids}>{(id) => <SortableTab id={id}>{props.tab(id)}</SortableTab>}</For>
      </SortableProvider>
    </DragDropProvider>
  )
}
