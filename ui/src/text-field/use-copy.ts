import { type Accessor, createSignal, onCleanup } from "solid-js"

/** How long the copy button says "copied". */
export const COPIED_MS = 2000

/**
 * Copies texts to the clipboard and says so for 2,000 ms after a successful write; a write
 * that the web view refuses leaves the state idle.
 */
export function createCopy(): { copied: Accessor<boolean>; copy: (text: string) => Promise<boolean> } {
  const [copied, setCopied] = createSignal(false)
  let timer: ReturnType<typeof setTimeout> | undefined
  onCleanup(() => clearTimeout(timer))

  const copy = async (text: string) => {
    try {
      await navigator.clipboard.writeText(text)
    } catch {
      return false
    }
    setCopied(true)
    clearTimeout(timer)
    timer = setTimeout(() => setCopied(false), COPIED_MS)
    return true
  }

  return { copied, copy }
}
