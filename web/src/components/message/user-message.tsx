import { useI18n } from "@larkspan/ui/context/i18n"
import { useDialog } from "@larkspan/ui/dialog"
import { Icon } from "@larkspan/ui/icon"
import { createMemo, createSignal, For, onCleanup, Show } from "solid-js"
import type { FilePart, Part, TextPart, UserMessage } from "../../sdk"
import { isAttachment } from "../timeline/conversation"
import { CopyButton } from "./copy-button"
import { mentionRanges } from "./highlight-ranges"
import { HighlightedText } from "./highlighted-text"
import { ImagePreview } from "./image-preview"

/** How much taller than the box the text must be before expanding is offered. */
export const EXPAND_SLACK = 2

function AttachmentTile(props: { part: FilePart }) {
  const i18n = useI18n()
  const dialog = useDialog()
  const image = () => (props.part.mime.startsWith("image/") && props.part.url ? props.part.url : undefined)
  const alt = () => props.part.filename || i18n.t("ui.message.attachment.alt")
  return (
    <div
      data-slot="user-message-attachment"
      data-type={image() ? "image" : "file"}
      onClick={() => {
        const src = image()
        if (src) dialog.show(() => <ImagePreview src={src} alt={props.part.filename} />)
      }}
    >
      <Show
        when={image()}
        fallback={<Icon data-slot="user-message-attachment-icon" name="folder" />}
      >
        {(src) => <img data-slot="user-message-attachment-image" src={src()} alt={alt()} />}
      </Show>
    </div>
  )
}

/** The prompt as the user typed it, with its mentions, attachments and a copy button. */
export function UserMessageDisplay(props: { message: UserMessage; parts: readonly Part[] }) {
  const i18n = useI18n()
  const text = createMemo(
    () => (props.parts.find((part) => part.type === "text" && !part.synthetic) as TextPart | undefined)?.text ?? "",
  )
  const attachments = createMemo(() => props.parts.filter(isAttachment))
  const ranges = createMemo(() => mentionRanges(props.parts))
  const [expanded, setExpanded] = createSignal(false)
  const [canExpand, setCanExpand] = createSignal(false)
  let box: HTMLDivElement | undefined
  // The collapsed box's content height and the text's height, as the resize notices give them.
  let boxHeight: number | undefined
  let textHeight: number | undefined

  // Measured when the box or its content changes size (a new text does too), from the notices'
  // own sizes: reading the box's sizes would force a layout whenever another notice of the same
  // frame (the turn's sticky height) has changed a style since.
  const measure = (entries: ResizeObserverEntry[]) => {
    for (const entry of entries) {
      if (entry.target === box) boxHeight = entry.contentRect.height
      else textHeight = entry.contentRect.height
    }
    if (expanded() || boxHeight === undefined || textHeight === undefined) return
    setCanExpand(textHeight - boxHeight > EXPAND_SLACK)
  }
  let observer: ResizeObserver | undefined
  onCleanup(() => observer?.disconnect())
  const observe = (element: HTMLDivElement) => {
    if (typeof ResizeObserver === "undefined") return
    observer ??= new ResizeObserver(measure)
    observer.observe(element)
  }
  const toggle = () => {
    if (canExpand()) setExpanded((value) => !value)
  }

  return (
    <div
      data-component="user-message"
      data-expanded={expanded() ? "" : undefined}
      data-can-expand={canExpand() ? "" : undefined}
    >
      <Show when={attachments().length > 0}>
        <div data-slot="user-message-attachments">
          <For each={attachments()}>{(part) => <AttachmentTile part={part} />}</For>
        </div>
      </Show>
      <Show when={text()}>
        <div data-slot="user-message-body">
          <div
            ref={(element) => {
              box = element
              observe(element)
            }}
            data-slot="user-message-text"
            onClick={toggle}
          >
            <div ref={observe}>
              <HighlightedText text={text()} ranges={ranges()} />
            </div>
          </div>
          <Show when={canExpand()}>
            <button
              type="button"
              data-slot="user-message-expand"
              aria-label={i18n.t(expanded() ? "ui.message.collapse" : "ui.message.expand")}
              aria-expanded={expanded()}
              onClick={toggle}
            >
              <Icon name="chevron-down" size="small" />
            </button>
          </Show>
          <CopyButton slot="user-message-copy-wrapper" text={text} />
        </div>
      </Show>
    </div>
  )
}
