// The notification sounds: 45 short clips in five families, the source of each, and playback.
// The clips are rendered at build time (scripts/make-sounds.sh) and built into the page; an id
// whose clip was not made has no source and plays nothing.

const FAMILIES = [
  ["alert", 10],
  ["bip-bop", 10],
  ["staplebops", 7],
  ["nope", 12],
  ["yup", 6],
] as const

export interface SoundOption {
  id: string
  /** Dictionary key of the label. */
  label: string
  src: string | undefined
}

// Inlined as data URLs: WebKitGTK's media loader does not read the application's packed files.
const clips = import.meta.glob<string>("./clips/*.aac", { eager: true, query: "?inline", import: "default" })

function clipOf(id: string): string | undefined {
  return clips[`./clips/${id}.aac`]
}

export const soundOptions: readonly SoundOption[] = FAMILIES.flatMap(([family, count]) =>
  Array.from({ length: count }, (_, index) => {
    const id = `${family}-${String(index + 1).padStart(2, "0")}`
    return { id, label: `sound.option.${id.replaceAll("-", "")}`, src: clipOf(id) }
  }),
)

const byId = new Map(soundOptions.map((option) => [option.id, option]))

/** The source of a known sound id; nothing for an absent or unknown id. */
export function soundSrc(id: string | undefined): string | undefined {
  return id === undefined ? undefined : byId.get(id)?.src
}

// One element per source while it plays: a burst of finished turns (a project's sessions ending
// together) restarts that clip instead of stacking players. In the web view every element that
// has a source holds a media pipeline with threads of its own until it lets go of the source,
// which a finished element does not do by itself; hundreds of them slowed the page's own loading
// to a halt. So an element lets go as soon as it ends, fails or is stopped. Held here until then,
// so that nothing collects a sound that nobody else refers to mid-play.
const playing = new Map<string, HTMLAudioElement>()

function release(src: string, audio: HTMLAudioElement) {
  if (playing.get(src) === audio) playing.delete(src)
  audio.pause()
  audio.removeAttribute("src")
  audio.load()
}

function playerOf(src: string): HTMLAudioElement {
  const current = playing.get(src)
  if (current) return current
  const audio = new Audio(src)
  playing.set(src, audio)
  audio.addEventListener("ended", () => release(src, audio), { once: true })
  audio.addEventListener("error", () => release(src, audio), { once: true })
  return audio
}

/**
 * Plays a source once from the start (restarting it when it is playing already) and answers what
 * stops it (pause and rewind). Without a source, or where the page cannot play audio, does
 * nothing. A failure to play is ignored.
 */
export function playSound(src: string | undefined): (() => void) | undefined {
  if (!src || typeof Audio === "undefined") return undefined
  let audio: HTMLAudioElement
  try {
    audio = playerOf(src)
    audio.currentTime = 0
    void audio.play()?.catch(() => release(src, audio))
  } catch {
    return undefined
  }
  return () => {
    audio.pause()
    audio.currentTime = 0
    release(src, audio)
  }
}
