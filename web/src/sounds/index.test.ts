import { afterEach, describe, expect, it, vi } from "vitest"
import { dict as en } from "../i18n/en"
import { playSound, soundOptions, soundSrc } from "."

afterEach(() => vi.unstubAllGlobals())

describe("soundOptions", () => {
  it("has the five families in order, 45 ids, each with an English label", () => {
    expect(soundOptions).toHaveLength(45)
    const families = [...new Set(soundOptions.map((option) => option.id.replace(/-\d\d$/, "")))]
    expect(families).toEqual(["alert", "bip-bop", "staplebops", "nope", "yup"])
    const labels = soundOptions.map((option) => (en as Record<string, string>)[option.label])
    expect(labels.slice(0, 2)).toEqual(["Alert 01", "Alert 02"])
    expect(labels).toContain("Bip-bop 10")
    expect(labels.at(-1)).toBe("Yup 06")
    expect(labels.every(Boolean)).toBe(true)
  })

  it("answers no source for an unknown or absent id", () => {
    expect(soundSrc("alert-11")).toBeUndefined()
    expect(soundSrc(undefined)).toBeUndefined()
  })
})

describe("playSound", () => {
  it("plays nothing without a source", () => {
    const Audio = vi.fn()
    vi.stubGlobal("Audio", Audio)
    expect(playSound(soundSrc("no-such-sound"))).toBeUndefined()
    expect(Audio).not.toHaveBeenCalled()
  })

  it("plays once from the start, ignores a refused play, and its stop rewinds", async () => {
    const audio = { currentTime: 5, play: vi.fn(() => Promise.reject(new Error("NotAllowedError"))), pause: vi.fn() }
    vi.stubGlobal("Audio", vi.fn(function () {
      return audio
    }))
    const stop = playSound("clip.aac")
    expect(audio.play).toHaveBeenCalledOnce()
    audio.currentTime = 0.2
    stop?.()
    expect(audio.pause).toHaveBeenCalled()
    expect(audio.currentTime).toBe(0)
  })
})
