import { cleanup, fireEvent, render } from "@solidjs/testing-library"
import { createSignal } from "solid-js"
import { afterEach, describe, expect, it, vi } from "vitest"
import { LineComment, LineCommentAnchor, LineCommentEditor } from "."

afterEach(cleanup)

const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => resolve(null)))

describe("LineCommentAnchor", () => {
  it("is invisible and unclickable without a place, and shows at a top of 0", () => {
    const [top, setTop] = createSignal<number | undefined>(undefined)
    const { container } = render(() => <LineCommentAnchor id="a" top={top()} />)
    const anchor = container.querySelector<HTMLElement>('[data-component="line-comment"]')!
    expect(anchor.style.opacity).toBe("0")
    expect(anchor.style.pointerEvents).toBe("none")
    setTop(0)
    expect(anchor.style.opacity).toBe("1")
    expect(anchor.style.top).toBe("0px")
    expect(anchor.style.pointerEvents).toBe("")
    expect(anchor.dataset).toMatchObject({ variant: "default", commentId: "a" })
  })

  it("shows the popover only while open and reports focus leaving it", () => {
    const onFocusOut = vi.fn()
    const [open, setOpen] = createSignal(false)
    const { container } = render(() => (
      <LineCommentAnchor top={4} open={open()} popoverClass="pop" onPopoverFocusOut={onFocusOut}>
        <button type="button">inside</button>
      </LineCommentAnchor>
    ))
    expect(container.querySelector('[data-slot="line-comment-popover"]')).toBeNull()
    setOpen(true)
    const popover = container.querySelector('[data-slot="line-comment-popover"]')!
    expect(popover.classList.contains("pop")).toBe(true)
    expect(container.querySelector('[data-component="line-comment"]')!.hasAttribute("data-open")).toBe(true)
    fireEvent.focusOut(popover.querySelector("button")!)
    expect(onFocusOut).toHaveBeenCalledOnce()
  })
})

describe("LineComment", () => {
  it("draws the comment and its label as text", () => {
    const { container } = render(() => <LineComment top={0} open comment="<b>hi</b>" selection="lines 2-4" />)
    expect(container.querySelector('[data-slot="line-comment-text"]')!.textContent).toBe("<b>hi</b>")
    expect(container.querySelector("b")).toBeNull()
    expect(container.querySelector('[data-slot="line-comment-label"]')!.textContent).toBe("Comment on lines 2-4")
  })
})

function renderEditor(initial: string, autofocus?: boolean) {
  const onSubmit = vi.fn()
  const onCancel = vi.fn()
  const [value, setValue] = createSignal(initial)
  const outer = vi.fn()
  const result = render(() => (
    // biome-ignore lint: a listener behind the editor, to see what reaches it.
    <div onKeyDown={outer}>
      <LineCommentEditor
        top={0}
        value={value()}
        selection="line 3"
        autofocus={autofocus}
        onInput={setValue}
        onCancel={onCancel}
        onSubmit={onSubmit}
      />
    </div>
  ))
  const textarea = result.container.querySelector<HTMLTextAreaElement>('[data-slot="line-comment-textarea"]')!
  const submit = result.getByRole("button", { name: "Comment" }) as HTMLButtonElement
  return { ...result, onSubmit, onCancel, outer, setValue, textarea, submit }
}

describe("LineCommentEditor", () => {
  it.each([
    ["Enter with blanks does nothing", "   ", { key: "Enter" }, { submit: null, cancel: false }],
    ["Enter submits the trimmed text", "  fix this \n", { key: "Enter" }, { submit: "fix this", cancel: false }],
    ["Shift+Enter leaves the line break to the text area", "text", { key: "Enter", shiftKey: true }, { submit: null, cancel: false }],
    ["Enter while composing belongs to the input method", "text", { key: "Enter", isComposing: true }, { submit: null, cancel: false }],
    ["Enter with key code 229 is composing too", "text", { key: "Enter", keyCode: 229 }, { submit: null, cancel: false }],
    ["Escape cancels", "text", { key: "Escape" }, { submit: null, cancel: true }],
  ] as const)("%s", (_, value, key, expected) => {
    const editor = renderEditor(value)
    fireEvent.keyDown(editor.textarea, key)
    if (expected.submit === null) expect(editor.onSubmit).not.toHaveBeenCalled()
    else expect(editor.onSubmit).toHaveBeenCalledWith(expected.submit)
    expect(editor.onCancel).toHaveBeenCalledTimes(expected.cancel ? 1 : 0)
  })

  it("keeps Escape and a submitting Enter from the views behind it", () => {
    const editor = renderEditor("text")
    fireEvent.keyDown(editor.textarea, { key: "Escape" })
    fireEvent.keyDown(editor.textarea, { key: "Enter" })
    expect(editor.outer).not.toHaveBeenCalled()
  })

  it("enables the submit button once the text holds a visible character", () => {
    const editor = renderEditor(" \n ")
    expect(editor.submit.disabled).toBe(true)
    fireEvent.input(editor.textarea, { target: { value: " x" } })
    expect(editor.submit.disabled).toBe(false)
    fireEvent.click(editor.submit)
    expect(editor.onSubmit).toHaveBeenCalledWith("x")
  })

  it("takes the focus after mounting unless autofocus is off; a click on its anchor focuses it", async () => {
    const focused = renderEditor("")
    await nextFrame()
    expect(document.activeElement).toBe(focused.textarea)
    cleanup()

    const quiet = renderEditor("", false)
    await nextFrame()
    expect(document.activeElement).not.toBe(quiet.textarea)
    fireEvent.click(quiet.container.querySelector('[data-slot="line-comment-button"]')!)
    expect(document.activeElement).toBe(quiet.textarea)
  })

  it("shows its label and default texts", () => {
    const editor = renderEditor("")
    expect(editor.container.querySelector('[data-slot="line-comment-editor-label"]')!.textContent).toBe("Commenting on line 3")
    expect(editor.textarea.placeholder).toBe("Add comment")
    expect(editor.textarea.rows).toBe(3)
    expect(editor.getByRole("button", { name: "Cancel" })).toBeTruthy()
    expect(editor.container.querySelector('[data-component="line-comment"]')!.getAttribute("data-variant")).toBe("editor")
  })
})
