// `FileTabContent`: one open file tab. Text in the code view with line selection and line
// comments, pictures for images and SVG files, a notice for binary files; the tab's scroll
// position (the content's and the code columns' sideways one) is kept per tab.

import type { SelectedLineRange } from "@larkspan/ui/code/types"
import { LineComment, LineCommentEditor } from "@larkspan/ui/line-comment"
import { checksum } from "@larkspan/ui/text"
import { showToast } from "@larkspan/ui/toast"
import { type Accessor, type Component, createEffect, createMemo, createSignal, For, Match, on, onCleanup, Show, Switch, untrack } from "solid-js"
import type { CommentsValue } from "../../context/comments"
import type { FileValue } from "../../context/file"
import type { LanguageValue } from "../../context/language"
import type { ScrollPosition } from "../../context/layout"
import { commentPositions, contentKind, pictureSource, selectionLabel, svgText } from "./content-kind"

export interface CommentForContext {
  file: string
  selection: SelectedLineRange
  comment: string
  origin: "file"
}

export interface FileTabContentProps {
  tab: string
  activeTab: Accessor<string | undefined>
  tabs: { all(): string[] }
  view: { scroll(pane: string): ScrollPosition | undefined; setScroll(pane: string, position: ScrollPosition): void }
  handoffFiles: Accessor<Record<string, SelectedLineRange | null> | undefined>
  file: FileValue
  comments: CommentsValue
  language: LanguageValue
  // biome-ignore lint: the code view is whatever component the application provides.
  codeComponent: Component<any>
  addCommentToContext: (input: CommentForContext) => void
}

export function FileTabContent(props: FileTabContentProps) {
  const path = createMemo(() => props.file.pathFromTab(props.tab) ?? "")
  const entry = () => (path() ? props.file.get(path()) : undefined)
  const content = () => entry()?.content
  const contents = () => content()?.content ?? ""
  const kind = createMemo(() => contentKind(content()))
  const comments = createMemo(() => (path() ? props.comments.list(path()) : []))

  const [openedComment, setOpenedComment] = createSignal<string>()
  const [commenting, setCommenting] = createSignal<SelectedLineRange>()
  const [draft, setDraft] = createSignal("")
  const [positions, setPositions] = createSignal<Record<string, number>>({})
  const [draftTop, setDraftTop] = createSignal<number>()

  let scroller: HTMLDivElement | undefined
  let wrapper: HTMLDivElement | undefined
  let codeHost: HTMLDivElement | undefined
  const frames = new Set<number>()
  const nextFrame = (run: () => void) => {
    const id = requestAnimationFrame(() => {
      frames.delete(id)
      run()
    })
    frames.add(id)
  }
  onCleanup(() => {
    for (const id of frames) cancelAnimationFrame(id)
  })

  // The tab fetches its file when it is not held (never read, or evicted from the cache).
  createEffect(() => {
    const current = entry()
    if (path() && !current?.loaded && !current?.loading && !current?.error) void props.file.load(path())
  })

  let invalidSvgShown = false
  const svg = createMemo(() => {
    const current = content()
    if (!current || kind() !== "svg") return undefined
    const text = svgText(current)
    if (text === undefined && !invalidSvgShown) {
      invalidSvgShown = true
      showToast({
        variant: "error",
        title: props.language.t("toast.file.loadFailed.title"),
        description: "Invalid base64 content.",
      })
    }
    return text ?? ""
  })

  const selectedLines = (): SelectedLineRange | null => {
    if (!path()) return null
    if (props.file.ready()) return props.file.selectedLines(path()) ?? null
    return props.handoffFiles()?.[path()] ?? null
  }

  // --- comments ---

  const shadowRoot = () => codeHost?.querySelector("diffs-container")?.shadowRoot ?? null

  const measure = () => {
    const root = shadowRoot()
    if (!root || !wrapper) {
      setPositions({})
      setDraftTop(undefined)
      return
    }
    const top = wrapper.getBoundingClientRect().top
    setPositions(commentPositions(root, top, comments()))
    const range = commenting()
    setDraftTop(range ? commentPositions(root, top, [{ id: "draft", selection: range }]).draft : undefined)
  }
  const scheduleMeasure = () => nextFrame(measure)
  createEffect(on([comments, commenting], scheduleMeasure, { defer: true }))

  const endCommenting = () => setCommenting(undefined)

  const onLineSelected = (range: SelectedLineRange | null) => {
    if (!path()) return
    props.file.setSelectedLines(path(), range)
    if (!range) endCommenting()
  }
  const onLineSelectionEnd = (range: SelectedLineRange | null) => {
    if (!range) return endCommenting()
    setOpenedComment(undefined)
    setDraft("")
    setCommenting(range)
  }

  const submit = (text: string) => {
    const range = commenting()
    if (!range || !path()) return
    props.addCommentToContext({ file: path(), selection: range, comment: text, origin: "file" })
    endCommenting()
  }

  const onEditorFocusOut = (event: FocusEvent) => {
    const popover = event.currentTarget as HTMLElement
    // Judged once the focus has settled on its new element.
    setTimeout(() => {
      const focused = document.activeElement
      if (focused && focused !== document.body && !popover.contains(focused)) endCommenting()
    }, 0)
  }

  // A comment focused elsewhere (the prompt's context item) opens here when this tab is showing.
  createEffect(() => {
    const focus = props.comments.focus()
    if (!focus || focus.file !== path() || props.activeTab() !== props.tab) return
    const comment = untrack(comments).find((item) => item.id === focus.id)
    setOpenedComment(focus.id)
    endCommenting()
    if (comment) props.file.setSelectedLines(path(), comment.selection)
    nextFrame(() => props.comments.clearFocus())
  })

  // --- scroll position ---

  let codeColumns: HTMLElement[] = []
  let saveFrame = false
  const columnsNow = () =>
    Array.from(shadowRoot()?.querySelectorAll<HTMLElement>("[data-code]") ?? []).filter((element) => element.offsetWidth > 0)

  const save = () => {
    if (saveFrame) return
    saveFrame = true
    nextFrame(() => {
      saveFrame = false
      if (!scroller) return
      const x = codeColumns[0]?.scrollLeft ?? scroller.scrollLeft
      props.view.setScroll(props.tab, { x, y: scroller.scrollTop })
    })
  }
  const follow = () => {
    for (const column of codeColumns) column.removeEventListener("scroll", save)
    codeColumns = columnsNow()
    for (const column of codeColumns) column.addEventListener("scroll", save, { passive: true })
  }
  onCleanup(() => {
    for (const column of codeColumns) column.removeEventListener("scroll", save)
  })
  let followed = false
  const onScroll = () => {
    if (!followed) {
      followed = true
      follow()
    }
    save()
  }

  const restore = () => {
    if (!scroller) return
    follow()
    const position = props.view.scroll(props.tab)
    if (!position) return
    for (const column of codeColumns) if (column.scrollLeft !== position.x) column.scrollLeft = position.x
    if (scroller.scrollTop !== position.y) scroller.scrollTop = position.y
    if (codeColumns.length === 0 && scroller.scrollLeft !== position.x) scroller.scrollLeft = position.x
  }
  const restoreNextFrame = () => nextFrame(restore)

  // A tab shown again goes back to its place before its code is first drawn (this effect runs
  // before the code view's): the space the code will fill is held meanwhile, so that a long file
  // draws the rows at that place at once, not its top rows and then, frames later, these.
  let placed = false
  createEffect(() => {
    if (placed || !entry()?.loaded || !scroller || !wrapper) return
    placed = true
    if (kind() !== "text") return
    const position = untrack(() => props.view.scroll(props.tab))
    if (!position?.y || scroller.scrollTop === position.y) return
    wrapper.style.minHeight = `${position.y + scroller.clientHeight}px`
    scroller.scrollTop = position.y
  })
  const releaseHeldSpace = () => {
    if (wrapper) wrapper.style.minHeight = ""
  }

  createEffect(on(() => !!entry()?.loaded, (loaded) => loaded && restoreNextFrame(), { defer: true }))
  createEffect(on(() => props.file.ready(), (ready) => ready && restoreNextFrame(), { defer: true }))
  createEffect(
    on(
      () => props.activeTab() === props.tab,
      (active) => active && untrack(() => entry()?.loaded) && restoreNextFrame(),
      { defer: true },
    ),
  )

  const onRendered = () => {
    releaseHeldSpace()
    restoreNextFrame()
    scheduleMeasure()
  }

  const Code = (codeProps: { name: string; text: string }) => {
    // One object per text: the code view reads its file many times, and each read of an inline
    // object would hash the whole text again (milliseconds each for a 20,000-line file).
    const file = createMemo(() => ({ name: codeProps.name, contents: codeProps.text, cacheKey: checksum(codeProps.text) }))
    return (
      <div ref={codeHost} data-slot="file-tab-code">
        <props.codeComponent
          file={file()}
          enableLineSelection
          selectedLines={selectedLines()}
          commentedLines={comments().map((comment) => comment.selection)}
          overflow="scroll"
          class="select-text"
          onLineSelected={onLineSelected}
          onLineSelectionEnd={onLineSelectionEnd}
          onRendered={onRendered}
          onDrawn={scheduleMeasure}
        />
      </div>
    )
  }

  return (
    <div
      ref={(element) => {
        scroller = element
        queueMicrotask(restore)
      }}
      data-component="file-tab-content"
      data-path={path()}
      class="relative h-full min-h-0 overflow-auto"
      onScroll={onScroll}
    >
      <div ref={wrapper} data-slot="file-tab-wrapper" class="relative">
        <Switch>
          <Match when={entry()?.loaded && kind() === "image"}>
            <img
              data-slot="file-tab-image"
              src={pictureSource(content()!, "image")}
              alt={path()}
              class="mb-6 max-w-full"
              onLoad={restoreNextFrame}
            />
          </Match>
          <Match when={entry()?.loaded && kind() === "svg"}>
            <Code name={path()} text={svg() ?? ""} />
            <img
              data-slot="file-tab-image"
              src={pictureSource(content()!, "svg")}
              alt={path()}
              class="mb-6 max-h-96 max-w-full"
              onLoad={restoreNextFrame}
            />
          </Match>
          <Match when={entry()?.loaded && kind() === "binary"}>
            <div data-slot="file-tab-binary" class="flex flex-col items-center gap-2 p-10 text-center text-sm text-(--text-weak)">
              <span class="text-2xl opacity-30" aria-hidden="true">
                ◆
              </span>
              <span class="font-medium text-(--text-base)">{entry()?.name}</span>
              <span>{props.language.t("session.files.binaryContent")}</span>
            </div>
          </Match>
          <Match when={entry()?.loaded}>
            <div class="pb-40">
              <Code name={path()} text={contents()} />
            </div>
          </Match>
          <Match when={entry()?.loading}>
            <div data-slot="file-tab-loading" class="p-4 text-sm text-(--text-weak)">
              {props.language.t("common.loading")}...
            </div>
          </Match>
          <Match when={entry()?.error}>
            {(error) => (
              <div data-slot="file-tab-error" class="p-4 text-sm text-(--text-critical-base)">
                {error()}
              </div>
            )}
          </Match>
        </Switch>

        <For each={comments()}>
          {(comment) => (
            <LineComment
              id={comment.id}
              top={positions()[comment.id]}
              open={openedComment() === comment.id}
              comment={comment.comment}
              selection={selectionLabel(comment.selection)}
              onMouseEnter={() => props.file.setSelectedLines(path(), comment.selection)}
              onClick={() => {
                endCommenting()
                setOpenedComment((current) => (current === comment.id ? undefined : comment.id))
                props.file.setSelectedLines(path(), comment.selection)
              }}
            />
          )}
        </For>
        <Show when={commenting() && draftTop() !== undefined ? commenting() : undefined}>
          {(range) => (
            <LineCommentEditor
              top={draftTop()}
              value={draft()}
              selection={selectionLabel(range())}
              onInput={setDraft}
              onCancel={endCommenting}
              onSubmit={submit}
              onPopoverFocusOut={onEditorFocusOut}
            />
          )}
        </Show>
      </div>
    </div>
  )
}
