// The prompt editor: one editable element holding text, line breaks and non-editable pills, with
// the key table, shell mode, history, the placeholder and the controls below it. The prompt
// itself lives in the `Prompt` context; the editor is re-rendered from it only when it left its
// normal form or the prompt changed from elsewhere, so that typing keeps the caret where it is.

import { Button } from "@larkspan/ui/button"
import { useDialog } from "@larkspan/ui/dialog"
import { Icon } from "@larkspan/ui/icon"
import { IconButton } from "@larkspan/ui/icon-button"
import { Select } from "@larkspan/ui/select"
import { showToast } from "@larkspan/ui/toast"
import { useParams } from "@solidjs/router"
import { createEffect, createMemo, createSignal, on, onCleanup, Show } from "solid-js"
import { createStore } from "solid-js/store"
import { useCommand } from "../../context/command"
import { useComments } from "../../context/comments"
import { useFile } from "../../context/file"
import { useLanguage } from "../../context/language"
import { useLayout } from "../../context/layout"
import { useLocal } from "../../context/local"
import { useProviders } from "../../context/models"
import { usePlatform } from "../../context/platform"
import { usePrompt } from "../../context/prompt"
import {
  type ContentPart,
  emptyPrompt,
  isContentPart,
  isImagePart,
  isPromptEqual,
  type KeyedContextItem,
  type Prompt,
  promptLength,
  promptText,
} from "../../context/prompt/types"
import { useSync } from "../../context/sync"
import { DialogSelectModelUnpaid } from "../model/dialog-select-model-unpaid"
import { ModelSelectorPopover } from "../model/model-selector-popover"
import { recentFiles } from "../dialog-select-file/palette-model"
import { ImagePreview } from "../message/image-preview"
import { SUPPORTED_ATTACHMENT_TYPES } from "./attachments"
import { createOpenComment } from "./context-items"
import { createPromptAttachments, type DraggingType, limitText } from "./create-attachments"
import { createPopoverLists } from "./create-popover-lists"
import { createPromptSubmit } from "./create-submit"
import {
  createPill,
  createTextFragment,
  getCursorPosition,
  isNormalizedEditor,
  keepCaretVisible,
  parseFromDOM,
  renderEditor,
  selectionInside,
  setCursorPosition,
  setRangeEdge,
  ZWSP,
} from "./editor-dom"
import { canNavigateHistory, historyCursor, navigatePromptHistory } from "./history"
import { keyAction } from "./keys"
import { EXAMPLE_COUNT, EXAMPLE_INTERVAL_MS, promptPlaceholder } from "./placeholder"
import { createPromptHistory } from "./prompt-history"
import { mentionKey, type MentionEntry } from "./mentions"
import { PromptContextItems } from "./prompt-context-items"
import { PromptDragOverlay, PromptImageAttachments } from "./prompt-image-attachments"
import { PromptPopover } from "./prompt-popover"
import { hasComment } from "./request-parts"
import type { SlashEntry } from "./slash"
import { atQueryStart, popoverFor, type PopoverState, triggerText } from "./triggers"

export interface PromptInputProps {
  /** Receives the editable element, so that the page can focus it. */
  ref?: (element: HTMLDivElement) => void
  onSubmit?: () => void
  class?: string
}

type Mode = "normal" | "shell"

interface EditorState {
  popover: PopoverState
  historyIndex: number
  savedPrompt: Prompt | undefined
  placeholder: number
  mode: Mode
  applyingHistory: boolean
  dragging: DraggingType
}

export function PromptInput(props: PromptInputProps) {
  const params = useParams()
  const prompt = usePrompt()
  const sync = useSync()
  const local = useLocal()
  const providers = useProviders()
  const dialog = useDialog()
  const language = useLanguage()
  const t = language.t
  const history = createPromptHistory()
  const command = useCommand()
  const layout = useLayout()
  const file = useFile()
  const comments = useComments()
  const sessionKey = () => `${params.dir ?? ""}${params.id ? `/${params.id}` : ""}`
  const tabs = layout.tabs(sessionKey)
  const view = layout.view(sessionKey)

  const [state, setState] = createStore<EditorState>({
    popover: undefined,
    historyIndex: -1,
    savedPrompt: undefined,
    placeholder: Math.floor(Math.random() * EXAMPLE_COUNT),
    mode: "normal",
    applyingHistory: false,
    dragging: undefined,
  })

  let editor!: HTMLDivElement
  let composing = false
  /** The next stored change came from the editor's own input. */
  let fromEditor = false

  const info = createMemo(() => (params.id ? sync.session.get(params.id) : undefined))
  const working = () => (params.id ? (sync.data.session_status[params.id]?.type ?? "idle") !== "idle" : false)
  const commentCount = () => prompt.context.items().filter(hasComment).length
  const placeholder = () => promptPlaceholder({ mode: state.mode, commentCount: commentCount(), example: state.placeholder, t })

  createEffect(() => {
    if (params.id) return
    const timer = setInterval(() => setState("placeholder", (index) => (index + 1) % EXAMPLE_COUNT), EXAMPLE_INTERVAL_MS)
    onCleanup(() => clearInterval(timer))
  })

  // --- caret visibility, once per frame ---

  let scrollFrame: number | undefined
  const queueScroll = () => {
    if (scrollFrame !== undefined) return
    scrollFrame = requestAnimationFrame(() => {
      scrollFrame = undefined
      keepCaretVisible(editor)
    })
  }
  const frames = new Set<number>()
  const nextFrame = (run: () => void) => {
    const id = requestAnimationFrame(() => {
      frames.delete(id)
      run()
    })
    frames.add(id)
  }
  onCleanup(() => {
    if (scrollFrame !== undefined) cancelAnimationFrame(scrollFrame)
    for (const id of frames) cancelAnimationFrame(id)
  })

  // --- the store and the editor in step ---

  function rerender(parts: readonly ContentPart[]) {
    // Emptied (a send clears the editor), a caret inside stays at its start by itself: reading
    // and setting it again would force a layout in the middle of drawing the sent turn.
    const keep = promptLength(parts) > 0 && selectionInside(editor)
    const cursor = keep ? getCursorPosition(editor) : 0
    renderEditor(editor, parts)
    if (keep) setCursorPosition(editor, cursor)
  }

  createEffect(
    on(
      () => prompt.current(),
      (current) => {
        const parts = current.filter(isContentPart)
        if (fromEditor) {
          fromEditor = false
          if (!isNormalizedEditor(editor)) rerender(parts)
          return
        }
        if (isNormalizedEditor(editor) && isPromptEqual(parseFromDOM(editor), parts)) return
        rerender(parts)
      },
    ),
  )

  // --- input ---

  const setPopover = (popover: PopoverState) => setState("popover", popover)
  const resetHistoryNavigation = () => setState({ historyIndex: -1, savedPrompt: undefined })

  function storeFromEditor(parts: Prompt, cursor: number) {
    fromEditor = true
    prompt.set(parts, cursor)
  }

  function handleInput() {
    const parts = parseFromDOM(editor)
    const images = prompt.current().filter(isImagePart)
    const cursor = getCursorPosition(editor)
    const text = promptText(parts)
    const pill = parts.some((part) => part.type === "file" || part.type === "agent")
    if (!text.replaceAll(ZWSP, "").trim() && !pill && images.length === 0) {
      setPopover(undefined)
      if (!state.applyingHistory) resetHistoryNavigation()
      if (prompt.dirty()) storeFromEditor(emptyPrompt(), 0)
      queueScroll()
      return
    }
    setPopover(state.mode === "shell" ? undefined : popoverFor(triggerText(parts), cursor))
    if (!state.applyingHistory) resetHistoryNavigation()
    storeFromEditor([...parts, ...images], cursor)
    queueScroll()
  }

  /** Inserts a part at the caret: a pill (over a typed "@" and query) or text. */
  function addPart(part: ContentPart) {
    const selection = window.getSelection()
    if (!selection) return
    if (!selectionInside(editor)) {
      editor.focus()
      setCursorPosition(editor, prompt.cursor() ?? promptLength(prompt.current()))
    }
    if (selection.rangeCount === 0) return
    const range = selection.getRangeAt(0)
    if (part.type === "text") {
      range.deleteContents()
      const fragment = createTextFragment(part.content)
      const last = fragment.lastChild
      range.insertNode(fragment)
      if (last?.nodeType === Node.TEXT_NODE) {
        const node = last as Text
        range.setStart(node, node.data === ZWSP ? 0 : node.data.length)
      } else if (last) range.setStartAfter(last)
    } else {
      const cursor = getCursorPosition(editor)
      const start = atQueryStart(triggerText(prompt.current()), cursor)
      if (start !== undefined) {
        setRangeEdge(editor, range, "start", start)
        setRangeEdge(editor, range, "end", cursor)
      }
      range.deleteContents()
      const gap = document.createTextNode(" ")
      range.insertNode(gap)
      range.insertNode(createPill(part))
      range.setStart(gap, 1)
    }
    range.collapse(true)
    selection.removeAllRanges()
    selection.addRange(range)
    handleInput()
    setPopover(undefined)
  }

  // --- the popovers ---

  const lists = createPopoverLists({
    popover: () => state.popover,
    agents: () => sync.data.agent ?? [],
    recent: () => recentFiles(tabs.all(), tabs.active(), (tab) => file.pathFromTab(tab)),
    search: (query, signal) => file.searchFilesAndDirectories(query, signal),
    serverCommands: () => sync.data.command ?? [],
    appCommands: () => command.options(),
    onAtSelect: selectMention,
    onSlashSelect: selectSlash,
  })

  function selectMention(entry: MentionEntry) {
    if (entry.type === "agent") addPart({ type: "agent", name: entry.name, content: `@${entry.name}`, start: 0, end: 0 })
    else addPart({ type: "file", path: entry.path, content: `@${entry.path}`, start: 0, end: 0 })
  }

  function selectSlash(entry: SlashEntry) {
    setPopover(undefined)
    const images = prompt.current().filter(isImagePart)
    if (entry.type === "builtin") {
      prompt.set(images.length ? images : emptyPrompt(), 0)
      command.trigger(entry.id, "slash")
      return
    }
    const text = `/${entry.trigger} `
    prompt.set([{ type: "text", content: text, start: 0, end: text.length }, ...images], text.length)
    editor.focus()
    setCursorPosition(editor, text.length)
    queueScroll()
  }

  // --- attachments ---

  const platform = usePlatform()
  const attachments = createPromptAttachments({
    current: () => prompt.current(),
    cursor: () => prompt.cursor(),
    set: (parts, cursor) => prompt.set(parts, cursor),
    isFocused: () => document.activeElement === editor,
    isDialogActive: () => !!dialog.active(),
    setDraggingType: (type) => setState("dragging", type),
    focusEditorEnd() {
      editor.focus()
      setCursorPosition(editor, promptLength(prompt.current()))
    },
    addPart: (part) => addPart(part),
    readClipboardImage: () => platform.readClipboardImage(),
    refuse(name, reason, type) {
      showToast({
        variant: "error",
        title: t("prompt.toast.attachmentRefused.title"),
        description: t(`prompt.toast.attachmentRefused.${reason}`, { name, limit: limitText(reason, type) }),
      })
    },
  })
  const images = () => prompt.current().filter(isImagePart)
  let fileInput: HTMLInputElement | undefined

  // --- context chips ---

  const openComment = createOpenComment({
    changedFiles: () => (params.id ? (sync.data.session_diff[params.id] ?? []).map((diff) => diff.file) : []),
    setActive: (target) => comments.setActive(target),
    setFocus: (target) => comments.setFocus(target),
    openReviewPanel: () => view.reviewPanel.open(),
    setFileTreeTab: (tab) => layout.fileTree.setTab(tab),
    openFileTab(path) {
      tabs.open(file.tab(path))
      void file.load(path)
    },
    nextFrame,
  })

  function removeContextItem(item: KeyedContextItem) {
    prompt.context.remove(item.key)
    if (item.commentID) comments.remove(item.path, item.commentID)
  }

  const isActiveComment = (item: KeyedContextItem) => {
    const active = comments.active()
    return !!item.commentID && active?.file === item.path && active.id === item.commentID
  }

  // --- history ---

  function navigateHistory(direction: "up" | "down"): boolean {
    const current = prompt.current()
    const allowed = canNavigateHistory({
      direction,
      text: promptText(current),
      cursor: getCursorPosition(editor),
      browsing: state.historyIndex >= 0,
    })
    if (!allowed) return false
    const step = navigatePromptHistory({
      direction,
      entries: history.of(state.mode).entries(),
      index: state.historyIndex,
      current,
      saved: state.savedPrompt,
    })
    if (!step.handled) return false
    const cursor = historyCursor(step.prompt, step.cursor)
    setState({ historyIndex: step.index, savedPrompt: step.saved, applyingHistory: true })
    prompt.set(step.prompt, cursor)
    nextFrame(() => {
      editor.focus()
      setCursorPosition(editor, cursor)
      setState("applyingHistory", false)
      queueScroll()
    })
    return true
  }

  // --- sending ---

  const submit = createPromptSubmit({
    info,
    mode: () => state.mode,
    setMode: (mode) => setState("mode", mode),
    setPopover: () => setPopover(undefined),
    working,
    addToHistory: (sent, mode) => history.of(mode).add(sent),
    resetHistoryNavigation,
    focusEnd() {
      editor.focus()
      setCursorPosition(editor, promptLength(prompt.current()))
      queueScroll()
    },
    onSubmit: () => props.onSubmit?.(),
  })

  // --- keys ---

  function caretInBlankLine(): boolean {
    const selection = window.getSelection()
    if (!selection || selection.rangeCount === 0 || !selection.isCollapsed) return false
    const node = selection.anchorNode
    return (
      node?.nodeType === Node.TEXT_NODE &&
      editor.contains(node) &&
      /^\u200B+$/.test((node as Text).data) &&
      selection.anchorOffset > 0
    )
  }

  function handleKeyDown(event: KeyboardEvent) {
    const selection = window.getSelection()
    const collapsed = !selection || selection.rangeCount === 0 || selection.isCollapsed
    // Read only by the few keys that need them: a typed character walks nothing.
    const action = keyAction(event, {
      mode: state.mode,
      get caretInBlankLine() {
        return caretInBlankLine()
      },
      collapsed,
      get cursor() {
        return getCursorPosition(editor)
      },
      get promptLength() {
        return promptLength(prompt.current())
      },
      composing,
      popoverOpen: state.popover !== undefined,
      working: working(),
    })
    switch (action) {
      case "zwsp-backspace": {
        const node = selection!.anchorNode!
        selection!.collapse(node, 0)
        return
      }
      case "enter-shell":
        event.preventDefault()
        setState("mode", "shell")
        setPopover(undefined)
        return
      case "leave-shell":
        event.preventDefault()
        setState("mode", "normal")
        return
      case "line-break":
        event.preventDefault()
        addPart({ type: "text", content: "\n", start: 0, end: 0 })
        return
      case "composing":
        return
      case "popover-choose":
        event.preventDefault()
        lists.choose()
        return
      case "popover-key":
        lists.onKeyDown(event)
        return
      case "popover-close":
        event.preventDefault()
        setPopover(undefined)
        return
      case "stop":
        event.preventDefault()
        submit.abort()
        return
      case "history":
        if (navigateHistory(event.key === "ArrowUp" ? "up" : "down")) event.preventDefault()
        return
      case "send":
        event.preventDefault()
        void submit.handleSubmit()
        return
      case "escape":
        if (state.popover) {
          event.preventDefault()
          setPopover(undefined)
        } else if (working()) {
          event.preventDefault()
          submit.abort()
        }
        return
    }
  }

  // --- controls ---

  const canSend = () => prompt.dirty() || working() || commentCount() > 0
  const model = () => local.model.current()
  const variants = () => local.model.variant.list()

  function openModelDialog() {
    dialog.show(() => <DialogSelectModelUnpaid />)
  }

  return (
    <form
      data-component="prompt-form"
      class={`flex flex-col rounded-md border border-(--border-base) bg-(--surface-raised-base) ${props.class ?? ""}`}
      classList={{ "border-dashed border-(--border-info-base)": !!state.dragging }}
      onSubmit={(event) => {
        event.preventDefault()
        void submit.handleSubmit(event)
      }}
    >
      <PromptImageAttachments
        attachments={images()}
        onOpen={(image) => dialog.show(() => <ImagePreview src={image.dataUrl} alt={image.filename} />)}
        onRemove={(id) => attachments.removeImageAttachment(id)}
        removeLabel={t("prompt.attachment.remove")}
      />
      <PromptContextItems
        items={prompt.context.items()}
        active={isActiveComment}
        openComment={openComment}
        remove={removeContextItem}
        t={t}
      />
      <div class="relative">
        <PromptPopover
          popover={state.popover?.kind}
          atFlat={lists.atFlat()}
          atActive={lists.atActive()}
          atKey={mentionKey}
          atSearched={lists.searchedQuery()}
          setAtActive={lists.setAtActive}
          onAtSelect={selectMention}
          slashFlat={lists.slashFlat()}
          slashActive={lists.slashActive()}
          setSlashActive={lists.setSlashActive}
          onSlashSelect={selectSlash}
          commandKeybind={(id) => command.keybind(id)}
          t={t}
        />
        <div
          ref={(element) => {
            editor = element
            props.ref?.(element)
          }}
          data-component="prompt-input"
          data-mode={state.mode}
          data-popover={state.popover?.kind}
          data-query={state.popover?.query}
          contentEditable
          role="textbox"
          aria-multiline="true"
          aria-label={placeholder()}
          spellcheck={false}
          autocapitalize="off"
          autocorrect="off"
          class="max-h-60 min-h-16 overflow-y-auto px-3 py-2 whitespace-pre-wrap break-words outline-none [&_[data-type]]:cursor-default [&_[data-type]]:rounded-sm [&_[data-type]]:bg-(--surface-info-base) [&_[data-type]]:px-0.5"
          classList={{ "font-mono": state.mode === "shell" }}
          onInput={handleInput}
          onPaste={(event) => void attachments.handlePaste(event)}
          onKeyDown={handleKeyDown}
          onCompositionStart={() => (composing = true)}
          onCompositionEnd={() => (composing = false)}
          onBlur={() => {
            setPopover(undefined)
            composing = false
          }}
        />
        <PromptDragOverlay
          type={state.dragging}
          label={state.dragging === "@mention" ? t("prompt.dropzone.file.label") : t("prompt.dropzone.label")}
        />
        <Show when={!prompt.dirty()}>
          <div
            data-slot="prompt-placeholder"
            aria-hidden="true"
            class="pointer-events-none absolute inset-x-3 top-2 truncate text-(--text-weak)"
            classList={{ "font-mono": state.mode === "shell" }}
          >
            {placeholder()}
          </div>
        </Show>
      </div>
      <div data-slot="prompt-controls" class="flex items-center justify-between gap-2 px-2 pb-2">
        <div class="flex min-w-0 items-center gap-1">
          <Show
            when={state.mode === "normal"}
            fallback={
              <div data-slot="prompt-shell-mode" class="flex items-center gap-1 text-sm">
                <Icon name="console" size="small" />
                <span>{t("prompt.mode.shell")}</span>
                <span class="text-(--text-weak)">{t("prompt.mode.shell.exit")}</span>
              </div>
            }
          >
            <Select
              options={local.agent.list()}
              current={local.agent.current()}
              value={(agent) => agent.name}
              label={(agent) => agent.name}
              onSelect={(agent) => agent && local.agent.set(agent.name)}
              variant="ghost"
              size="small"
            />
            <Show
              when={providers.paid().length > 0}
              fallback={
                <Button type="button" variant="ghost" size="small" data-action="model-choose" onClick={openModelDialog}>
                  {model()?.name ?? t("dialog.model.select.title")}
                  <Icon name="chevron-down" size="small" />
                </Button>
              }
            >
              <ModelSelectorPopover triggerAs={Button} triggerProps={{ variant: "ghost", size: "small", "data-action": "model-choose" }}>
                {model()?.name ?? t("dialog.model.select.title")}
                <Icon name="chevron-down" size="small" />
              </ModelSelectorPopover>
            </Show>
            <Show when={variants().length > 0}>
              <Button
                type="button"
                variant="ghost"
                size="small"
                data-action="model-variant-cycle"
                title={t("command.model.variant.cycle")}
                onClick={() => local.model.variant.cycle()}
              >
                {local.model.variant.current() ?? t("common.default")}
              </Button>
            </Show>
          </Show>
        </div>
        <div class="flex items-center gap-1">
        <Show when={state.mode === "normal"}>
          <input
            ref={fileInput}
            type="file"
            hidden
            data-slot="prompt-file-input"
            accept={SUPPORTED_ATTACHMENT_TYPES.join(",")}
            onChange={(event) => {
              const input = event.currentTarget
              const chosen = Array.from(input.files ?? [])
              input.value = ""
              void attachments.addFiles(chosen)
            }}
          />
          <IconButton
            type="button"
            icon="photo"
            variant="ghost"
            data-action="prompt-attach"
            aria-label={t("prompt.action.attachFile")}
            title={t("prompt.action.attachFile")}
            onClick={() => fileInput?.click()}
          />
        </Show>
        <IconButton
          type="submit"
          data-action="prompt-submit"
          icon={working() ? "stop" : "arrow-up"}
          aria-label={working() ? t("prompt.action.stop") : t("prompt.action.send")}
          title={working() ? `${t("prompt.action.stop")} ${t("common.key.esc")}` : t("prompt.action.send")}
          variant="primary"
          disabled={!canSend()}
        />
        </div>
      </div>
    </form>
  )
}
