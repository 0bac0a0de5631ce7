import { type ComponentProps, For } from "solid-js"

const CORNERS = new Set([0, 3, 12, 15])
const INNER = new Set([5, 6, 9, 10])

/** Drawn once per page, shared by every spinner, so all spinners pulse in step. */
const squares = Array.from({ length: 16 }, (_, index) => ({
  x: 4 * (index % 4),
  y: 4 * Math.floor(index / 4),
  animation: CORNERS.has(index) ? undefined : INNER.has(index) ? "pulse-opacity" : "pulse-opacity-dim",
  duration: 1 + Math.random(),
  delay: Math.random() * 1.5,
}))

export function Spinner(props: ComponentProps<"svg">) {
  return (
    <svg data-component="spinner" viewBox="0 0 15 15" fill="currentColor" aria-hidden="true" {...props}>
      <For each={squares}>
        {(square) => (
          <rect
            x={square.x}
            y={square.y}
            width="3"
            height="3"
            rx="1"
            style={
              square.animation
                ? {
                    animation: `${square.animation} ${square.duration.toFixed(3)}s ease-in-out ${square.delay.toFixed(3)}s infinite`,
                  }
                : { opacity: 0 }
            }
          />
        )}
      </For>
    </svg>
  )
}
