import { cleanup, fireEvent, render } from "@solidjs/testing-library"
import { afterEach, describe, expect, it, vi } from "vitest"
import type { QuestionInfo, QuestionRequest } from "../../../sdk"
import { QuestionForm } from "./question-form"

const { toast } = vi.hoisted(() => ({ toast: vi.fn() }))
vi.mock("@larkspan/ui/toast", () => ({ showToast: toast }))

afterEach(() => {
  cleanup()
  toast.mockReset()
})

const question = (header: string, labels: string[], multiple = false): QuestionInfo => ({
  header,
  question: `${header}?`,
  options: labels.map((label) => ({ label, description: `about ${label}` })),
  multiple,
})
const request = (...questions: QuestionInfo[]): QuestionRequest => ({ id: "que_1", sessionID: "ses_1", questions })

function mount(value: QuestionRequest, reply: (answers: string[][]) => unknown = () => undefined) {
  const replies = vi.fn(reply)
  const rejects = vi.fn()
  const view = render(() => <QuestionForm request={value} reply={replies} reject={rejects} />)
  const q = (selector: string) => view.container.querySelector<HTMLElement>(selector)
  const button = (text: string) =>
    [...view.container.querySelectorAll<HTMLButtonElement>("button")].find((el) => el.textContent?.startsWith(text))!
  const click = (text: string) => fireEvent.click(button(text))
  return { view, q, button, click, replies, rejects }
}

describe("QuestionForm", () => {
  it("answers a single question with one click, once even when clicked twice", () => {
    const form = mount(request(question("Approach", ["Quick", "Thorough"])), () => new Promise(() => undefined))
    expect(form.q("[data-slot=question-tabs]")).toBeNull()
    form.click("Quick")
    form.click("Quick")
    expect(form.replies).toHaveBeenCalledTimes(1)
    expect(form.replies).toHaveBeenCalledWith([["Quick"]])
    expect(form.button("Thorough").disabled).toBe(true)
  })

  it("takes a multiple-choice question through Next and the review", () => {
    const form = mount(request(question("Checks", ["Types", "Units", "E2E"], true)))
    expect(form.q("[data-slot=question-text]")!.textContent).toBe("Checks? (select all that apply)")
    expect(form.button("Next").disabled).toBe(true)
    form.click("Types")
    form.click("E2E")
    form.click("Types")
    expect(form.q("[data-slot=question-tab][data-active]")!.hasAttribute("data-answered")).toBe(true)
    form.click("Next")
    expect(form.q("[data-slot=review-value]")!.textContent).toBe("E2E")
    form.click("Submit")
    expect(form.replies).toHaveBeenCalledWith([["E2E"]])
  })

  it("moves on after a single choice and submits unanswered questions as empty lists", () => {
    const form = mount(request(question("Scope", ["Front", "Shell"]), question("Checks", ["Types"], true)))
    form.click("Shell")
    expect(form.q("[data-slot=question-text]")!.textContent).toBe("Checks? (select all that apply)")
    form.click("Confirm")
    const values = [...form.view.container.querySelectorAll<HTMLElement>("[data-slot=review-value]")]
    expect(values.map((el) => [el.textContent, el.hasAttribute("data-answered")])).toEqual([
      ["Shell", true],
      ["(not answered)", false],
    ])
    form.click("Submit")
    expect(form.replies).toHaveBeenCalledWith([["Shell"], []])
  })

  it.each([
    ["single choice answers with the trimmed text", false, "  my own  ", [["my own"]]],
    ["an empty text only ends editing", false, "   ", undefined],
  ])("custom answer: %s", (_name, multiple, text, expected) => {
    const form = mount(request(question("Q", ["A"], multiple)))
    form.click("Type your own answer")
    const input = form.q("[data-slot=custom-input]") as HTMLInputElement
    fireEvent.input(input, { target: { value: text } })
    fireEvent.submit(form.q("[data-slot=custom-input-form]")!)
    expect(form.q("[data-slot=custom-input]")).toBeNull()
    if (expected) expect(form.replies).toHaveBeenCalledWith(expected)
    else expect(form.replies).not.toHaveBeenCalled()
  })

  it("adds a custom answer to a multiple choice once, and Cancel leaves the answers alone", () => {
    const form = mount(request(question("Q", ["A"], true)))
    for (const text of ["mine", "mine"]) {
      form.click("Type your own answer")
      fireEvent.input(form.q("[data-slot=custom-input]")!, { target: { value: text } })
      form.click("Add")
    }
    form.click("Type your own answer")
    form.click("Cancel")
    form.click("Next")
    expect(form.q("[data-slot=review-value]")!.textContent).toBe("mine")
  })

  it("dismisses through reject", () => {
    const form = mount(request(question("Q", ["A"])))
    form.click("Dismiss")
    expect(form.rejects).toHaveBeenCalledTimes(1)
    expect(form.replies).not.toHaveBeenCalled()
  })

  it("keeps the answers after a failed reply, shows the toast and can send again", async () => {
    const form = mount(request(question("Scope", ["Front", "Shell"]), question("More", ["Yes"])), () =>
      Promise.reject(Object.assign(new Error("x"), { data: { message: "Question not found" } })),
    )
    form.click("Front")
    form.click("Yes")
    form.click("Submit")
    await vi.waitFor(() => expect(toast).toHaveBeenCalledWith(expect.objectContaining({ variant: "error", description: "Question not found" })))
    expect(form.button("Submit").disabled).toBe(false)
    expect([...form.view.container.querySelectorAll("[data-slot=review-value]")].map((el) => el.textContent)).toEqual(["Front", "Yes"])
    form.click("Submit")
    expect(form.replies).toHaveBeenCalledTimes(2)
    expect(form.replies).toHaveBeenLastCalledWith([["Front"], ["Yes"]])
  })
})
