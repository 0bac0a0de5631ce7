import { describe, expect, it } from "vitest"
import { SPINNER_BEAT_S, SPINNER_STEPS, spinnerSquares } from "./spinner"

const onBeat = (seconds: number) => Math.abs(seconds / SPINNER_BEAT_S - Math.round(seconds / SPINNER_BEAT_S)) < 1e-9

describe("spinnerSquares", () => {
  // Whatever the random draws, every step of every square starts on the shared beat, so the view
  // changes at most once a beat however many spinners show.
  it.each([
    ["lowest draws", () => 0],
    ["highest draws", () => 0.999999],
    ["middle draws", () => 0.5],
  ])("puts every step on the beat (%s)", (_name, random) => {
    const animated = spinnerSquares(random).filter((square) => square.animation)
    expect(animated).toHaveLength(12)
    for (const square of animated) {
      expect(onBeat(square.delay)).toBe(true)
      // Each half of a pulse is one keyframe interval of `SPINNER_STEPS` steps.
      expect(onBeat(square.duration / 2 / SPINNER_STEPS)).toBe(true)
      expect(square.duration).toBeGreaterThanOrEqual(1)
      expect(square.duration).toBeLessThanOrEqual(2)
      expect(square.delay).toBeLessThan(1.5)
    }
  })
})
