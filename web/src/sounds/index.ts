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

/**
 * Plays a source once from the start and answers what stops it (pause and rewind). Without a
 * source, or where the page cannot play audio, does nothing. A failure to play is ignored.
 */
export function playSound(src: string | undefined): (() => void) | undefined {
  if (!src || typeof Audio === "undefined") return undefined
  let audio: HTMLAudioElement
  try {
    audio = new Audio(src)
    audio.currentTime = 0
    // Held until it ends, so that nothing collects a sound that nobody else refers to mid-play.
    playing.add(audio)
    const release = () => playing.delete(audio)
    audio.addEventListener?.("ended", release, { once: true })
    audio.addEventListener?.("error", release, { once: true })
    void audio.play()?.catch(release)
  } catch {
    return undefined
  }
  return () => {
    audio.pause()
    audio.currentTime = 0
    playing.delete(audio)
  }
}

const playing = new Set<HTMLAudioElement>()
