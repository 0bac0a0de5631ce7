// Keeps dragged items on one axis while a drag lasts (vertical lists use the x-axis constraint).

import { type Transformer, useDragDropContext } from "@thisbeyond/solid-dnd"

function constrain(id: string, axis: "x" | "y") {
  const context = useDragDropContext()
  if (!context) return null
  const [, { onDragStart, onDragEnd, addTransformer, removeTransformer }] = context
  const transformer: Transformer = {
    id,
    order: 100,
    callback: (transform) => (axis === "x" ? { ...transform, x: 0 } : { ...transform, y: 0 }),
  }
  onDragStart(({ draggable }) => {
    if (draggable) addTransformer("draggables", draggable.id, transformer)
  })
  onDragEnd(({ draggable }) => {
    if (draggable) removeTransformer("draggables", draggable.id, transformer.id)
  })
  return null
}

export const ConstrainDragXAxis = () => constrain("constrain-x-axis", "x")
export const ConstrainDragYAxis = () => constrain("constrain-y-axis", "y")
