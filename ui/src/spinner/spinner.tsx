import { type ComponentProps, For } from "solid-js"

const CORNERS = new Set([0, 3, 12, 15])
const INNER = new Set([5, 6, 9, 10])

/**
 * The squares change on one shared beat, in steps, rather than on every frame: a spinner eased
 * frame by frame keeps the web view drawing the whole window at its full rate for as long as it
 * shows (a working turn, its sidebar row), and in the application that drawing is what a
 * streaming turn's frames wait for. Every step of every square falls on a multiple of the beat.
 */
export const SPINNER_BEAT_S = 0.1
/** Steps in each half of a pulse (dim to bright, bright to dim). */
export const SPINNER_STEPS = 5

export interface SpinnerSquare {
  x: number
  y: number
  animation?: string
  /** Seconds per pulse: a whole number of beats per step. */
  duration: number
  /** Seconds before the first pulse: a whole number of beats. */
  delay: number
}

/** The sixteen squares with their pulses; `random` gives values in [0, 1). */
export function spinnerSquares(random: () => number = Math.random): SpinnerSquare[] {
  return Array.from({ length: 16 }, (_, index) => ({
    x: 4 * (index % 4),
    y: 4 * Math.floor(index / 4),
    animation: CORNERS.has(index) ? undefined : INNER.has(index) ? "pulse-opacity" : "pulse-opacity-dim",
    // One or two beats per step: pulses of 1 s or 2 s, as the eased ones lasted 1 to 2 s.
    duration: (1 + Math.floor(random() * 2)) * 2 * SPINNER_STEPS * SPINNER_BEAT_S,
    delay: Math.floor(random() * 15) * SPINNER_BEAT_S,
  }))
}

/** Drawn once per page, shared by every spinner, so all spinners pulse in step. */
const squares = spinnerSquares()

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
                    animation: `${square.animation} ${square.duration.toFixed(3)}s steps(${SPINNER_STEPS}, jump-none) ${square.delay.toFixed(3)}s infinite`,
                  }
                : { opacity: 0 }
            }
          />
        )}
      </For>
    </svg>
  )
}
