import "katex/dist/katex.min.css"
import { type ComponentProps, createEffect, createRenderEffect, createSignal, on, onCleanup, onMount, splitProps } from "solid-js"
import { useI18n } from "../context/i18n"
import { checksum } from "../text/checksum"
import { renderCache } from "./cache"
import { useMarked } from "./context"
import { setupCodeCopy } from "./copy"
import { patchMarkdown } from "./patch"
import { loadRemoteImage, REMOTE_IMAGE } from "./remote-image"

export const COPY_SETUP_DELAY_MS = 150
/** How long a text rests before a code block it is still writing is highlighted. */
export const SETTLE_DELAY_MS = 400

export interface MarkdownProps extends Omit<ComponentProps<"div">, "children"> {
  /** Markdown text. */
  text: string
  /** Names the render cache entry (the timeline passes the message part's id); default the text's hash. */
  cacheKey?: string
}

/**
 * Rendered Markdown: converted by the shell, typeset, highlighted, sanitised and cached, then
 * patched into the view so a streamed answer keeps the nodes that did not change.
 */
export function Markdown(props: MarkdownProps) {
  const [local, rest] = splitProps(props, ["text", "cacheKey", "class", "classList"])
  const marked = useMarked()
  const i18n = useI18n()
  // The sanitised document: its blocks as rendered, or a cached whole.
  const [html, setHtml] = createSignal<string | readonly string[]>("")
  const [root, setRoot] = createSignal<HTMLDivElement>()

  // The newest text wins: an older parse that settles late is dropped.
  let generation = 0
  // A code block still being written is shown unhighlighted; once the text has rested this
  // long, it is rendered again in full.
  let settleTimer: ReturnType<typeof setTimeout> | undefined
  onCleanup(() => clearTimeout(settleTimer))
  const render = (text: string, key: string | undefined, hash: string | undefined, streaming: boolean) => {
    const current = generation
    marked.render(text, { streaming }).then(
      ({ blocks, complete }) => {
        // Only the full rendering is cached: a held-back block must not outlive the stream.
        if (complete && key && hash) renderCache.set(key, hash, blocks.join(""))
        if (current !== generation) return
        setHtml(blocks)
        if (!complete) settleTimer = setTimeout(() => render(text, key, hash, false), SETTLE_DELAY_MS)
      },
      (error: unknown) => console.error("Markdown rendering failed", error),
    )
  }
  createEffect(
    on(
      () => [local.text, local.cacheKey] as const,
      ([text, cacheKey]) => {
        ++generation
        clearTimeout(settleTimer)
        // An empty text has no hash: nothing to parse or cache, the view empties.
        if (!text) return setHtml("")
        const hash = checksum(text)
        const key = cacheKey ?? hash
        if (key && hash) {
          const cached = renderCache.get(key, hash)
          if (cached !== undefined) return setHtml(cached)
        }
        render(text, key, hash, true)
      },
    ),
  )

  let setupTimer: ReturnType<typeof setTimeout> | undefined
  let undoCopy: (() => void) | undefined
  const clearCopy = () => {
    clearTimeout(setupTimer)
    undoCopy?.()
    undoCopy = undefined
  }
  onCleanup(clearCopy)

  createRenderEffect(() => {
    const element = root()
    const content = html()
    if (!element) return
    if (content.length === 0) {
      element.replaceChildren()
      return
    }
    patchMarkdown(element, content)
    clearTimeout(setupTimer)
    setupTimer = setTimeout(() => {
      undoCopy?.()
      undoCopy = setupCodeCopy(element, { copy: i18n.t("ui.message.copy"), copied: i18n.t("ui.message.copied") })
      const loadLabel = i18n.t("ui.markdown.image.load")
      for (const holder of element.querySelectorAll(`[data-component="${REMOTE_IMAGE}"] > button`)) {
        holder.setAttribute("aria-label", `${loadLabel}: ${holder.getAttribute("title") ?? ""}`)
      }
    }, COPY_SETUP_DELAY_MS)
  })

  onMount(() => {
    const element = root()!
    const onClick = (event: MouseEvent) => {
      const target = event.target
      if (!(target instanceof Element)) return
      const holder = target.closest(`[data-component="${REMOTE_IMAGE}"]`)
      if (holder && element.contains(holder) && !holder.hasAttribute("data-loaded")) loadRemoteImage(holder)
    }
    element.addEventListener("click", onClick)
    onCleanup(() => element.removeEventListener("click", onClick))
  })

  return <div data-component="markdown" ref={setRoot} class={local.class} classList={local.classList} {...rest} />
}
