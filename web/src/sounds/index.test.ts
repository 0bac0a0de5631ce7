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

  // Enough of an audio element to tell what playSound does with it.
  class FakeAudio {
    static made: FakeAudio[] = []
    currentTime = 0
    src: string | null
    plays = 0
    loads = 0
    paused = true
    private listeners = new Map<string, () => void>()
    constructor(src: string) {
      this.src = src
      FakeAudio.made.push(this)
    }
    play() {
      this.plays++
      this.paused = false
      return this.refuse ? Promise.reject(new Error("NotAllowedError")) : Promise.resolve()
    }
    refuse = false
    pause() {
      this.paused = true
    }
    removeAttribute(name: string) {
      if (name === "src") this.src = null
    }
    load() {
      this.loads++
    }
    addEventListener(type: string, listener: () => void) {
      this.listeners.set(type, listener)
    }
    fire(type: string) {
      const listener = this.listeners.get(type)
      this.listeners.delete(type)
      listener?.()
    }
  }
  const released = (audio: FakeAudio) => audio.src === null && audio.loads > 0 && audio.paused

  it("restarts a clip that is playing instead of adding a player, and lets go of it when it ends or fails", async () => {
    FakeAudio.made = []
    vi.stubGlobal("Audio", FakeAudio)
    for (let turn = 0; turn < 40; turn++) playSound("turn.aac")
    playSound("error.aac")
    expect(FakeAudio.made.map((audio) => [audio.src, audio.plays])).toEqual([["turn.aac", 40], ["error.aac", 1]])
    const [turn, error] = FakeAudio.made
    turn!.currentTime = 0.4
    playSound("turn.aac")
    expect(turn!.currentTime).toBe(0)
    turn!.fire("ended")
    error!.fire("error")
    expect(released(turn!) && released(error!)).toBe(true)
    // Played again after it let go: a new player.
    playSound("turn.aac")
    expect(FakeAudio.made).toHaveLength(3)
  })

  it("ignores a refused play and lets go of the player; its stop rewinds and lets go", async () => {
    FakeAudio.made = []
    vi.stubGlobal("Audio", class extends FakeAudio {
      override refuse = true
    })
    playSound("refused.aac")
    const refused = FakeAudio.made[0]!
    await Promise.resolve()
    await Promise.resolve()
    expect(released(refused)).toBe(true)

    vi.stubGlobal("Audio", FakeAudio)
    const stop = playSound("demo.aac")
    const demo = FakeAudio.made[1]!
    demo.currentTime = 0.2
    stop?.()
    expect(demo.currentTime).toBe(0)
    expect(released(demo)).toBe(true)
    // A stop that comes after the player was replaced leaves the new one playing.
    const second = playSound("demo.aac")
    const stale = stop
    stale?.()
    expect(FakeAudio.made).toHaveLength(3)
    expect(released(FakeAudio.made[2]!)).toBe(false)
    second?.()
  })
})
