// The form for the agent's questions, shared by the timeline row and the prompt dock; each gives
// it the way to reply and to reject.

import { Button } from "@larkspan/ui/button"
import { useI18n } from "@larkspan/ui/context/i18n"
import { Icon } from "@larkspan/ui/icon"
import { createSignal, For, Index, Show } from "solid-js"
import { createStore } from "solid-js/store"
import type { QuestionRequest } from "../../../sdk"
import { createSendOnce } from "./send-once"

export interface QuestionFormProps {
  request: QuestionRequest
  /** One list of chosen labels per question. */
  reply: (answers: string[][]) => unknown
  reject: () => unknown
}

/** A single form: one question that is not multiple-choice, answered by one click. */
export function isSingleForm(request: QuestionRequest): boolean {
  return request.questions.length === 1 && !request.questions[0]!.multiple
}

export function QuestionForm(props: QuestionFormProps) {
  const i18n = useI18n()
  const { sending, send } = createSendOnce()
  const questions = () => props.request.questions
  const single = () => isSingleForm(props.request)
  const [tab, setTab] = createSignal(0)
  const [answers, setAnswers] = createStore<string[][]>(questions().map(() => []))
  const [custom, setCustom] = createStore<string[]>(questions().map(() => ""))
  const [editing, setEditing] = createSignal(false)
  const reviewing = () => tab() >= questions().length
  const current = () => questions()[tab()]
  const picked = (index: number, label: string) => (answers[index] ?? []).includes(label)

  const reply = (list: string[][]) => void send(() => props.reply(list))
  const reject = () => void send(() => props.reject())

  function selectTab(index: number) {
    if (sending()) return
    setEditing(false)
    setTab(index)
  }

  function choose(label: string) {
    if (sending()) return
    const index = tab()
    const question = questions()[index]
    if (!question) return
    if (question.multiple) {
      setAnswers(index, (old) => (old.includes(label) ? old.filter((item) => item !== label) : [...old, label]))
      return
    }
    setAnswers(index, [label])
    if (single()) reply([[label]])
    else setTab(index + 1)
  }

  function submitCustom(text: string) {
    if (sending()) return
    const value = text.trim()
    setEditing(false)
    if (!value) return
    const index = tab()
    if (questions()[index]?.multiple) {
      if (!picked(index, value)) setAnswers(index, (old) => [...old, value])
      setCustom(index, value)
      return
    }
    setCustom(index, value)
    choose(value)
  }

  return (
    <div data-component="question-prompt" data-sending={sending() ? "" : undefined}>
      <Show when={!single()}>
        <div data-slot="question-tabs" role="tablist">
          <Index each={questions()}>
            {(question, index) => (
              <button
                type="button"
                role="tab"
                data-slot="question-tab"
                data-active={tab() === index ? "" : undefined}
                data-answered={(answers[index]?.length ?? 0) > 0 ? "" : undefined}
                aria-selected={tab() === index}
                disabled={sending()}
                onClick={() => selectTab(index)}
              >
                {question().header}
              </button>
            )}
          </Index>
          <button
            type="button"
            role="tab"
            data-slot="question-tab"
            data-active={reviewing() ? "" : undefined}
            aria-selected={reviewing()}
            disabled={sending()}
            onClick={() => selectTab(questions().length)}
          >
            {i18n.t("ui.common.confirm")}
          </button>
        </div>
      </Show>
      <Show
        when={!reviewing() && current()}
        fallback={
          <div data-slot="question-review">
            <div data-slot="review-title">{i18n.t("ui.messagePart.review.title")}</div>
            <Index each={questions()}>
              {(question, index) => (
                <div data-slot="review-item">
                  <span data-slot="review-label">{question().question}</span>{" "}
                  <span data-slot="review-value" data-answered={(answers[index]?.length ?? 0) > 0 ? "" : undefined}>
                    {(answers[index]?.length ?? 0) > 0 ? answers[index]!.join(", ") : i18n.t("ui.question.review.notAnswered")}
                  </span>
                </div>
              )}
            </Index>
          </div>
        }
      >
        {(question) => (
          <div data-slot="question-content">
            <div data-slot="question-text">
              {question().multiple ? `${question().question} ${i18n.t("ui.question.multiHint")}` : question().question}
            </div>
            <div data-slot="question-options">
              <For each={question().options}>
                {(option) => (
                  <button
                    type="button"
                    data-slot="question-option"
                    data-picked={picked(tab(), option.label) ? "" : undefined}
                    aria-pressed={picked(tab(), option.label)}
                    disabled={sending()}
                    onClick={() => choose(option.label)}
                  >
                    <span data-slot="option-label">{option.label}</span>
                    <Show when={option.description}>
                      <span data-slot="option-description">{option.description}</span>
                    </Show>
                    <Show when={picked(tab(), option.label)}>
                      <Icon name="check-small" size="small" />
                    </Show>
                  </button>
                )}
              </For>
              <Show
                when={editing()}
                fallback={
                  <button
                    type="button"
                    data-slot="question-option"
                    data-custom=""
                    data-picked={custom[tab()] && picked(tab(), custom[tab()]!) ? "" : undefined}
                    disabled={sending()}
                    onClick={() => setEditing(true)}
                  >
                    <span data-slot="option-label">{i18n.t("ui.messagePart.option.typeOwnAnswer")}</span>
                    <Show when={custom[tab()]}>
                      <span data-slot="option-description">{custom[tab()]}</span>
                    </Show>
                    <Show when={custom[tab()] && picked(tab(), custom[tab()]!)}>
                      <Icon name="check-small" size="small" />
                    </Show>
                  </button>
                }
              >
                <form
                  data-slot="custom-input-form"
                  onSubmit={(event) => {
                    event.preventDefault()
                    const input = event.currentTarget.elements.namedItem("answer") as HTMLInputElement | null
                    submitCustom(input?.value ?? "")
                  }}
                >
                  <input
                    data-slot="custom-input"
                    name="answer"
                    value={custom[tab()] ?? ""}
                    placeholder={i18n.t("ui.question.custom.placeholder")}
                    disabled={sending()}
                    ref={(element) => queueMicrotask(() => element.focus())}
                  />
                  <Button type="submit" size="small" disabled={sending()}>
                    {question().multiple ? i18n.t("ui.common.add") : i18n.t("ui.common.submit")}
                  </Button>
                  <Button type="button" size="small" variant="ghost" disabled={sending()} onClick={() => setEditing(false)}>
                    {i18n.t("ui.common.cancel")}
                  </Button>
                </form>
              </Show>
            </div>
          </div>
        )}
      </Show>
      <div data-slot="question-actions">
        <Button variant="ghost" size="small" disabled={sending()} onClick={reject}>
          {i18n.t("ui.common.dismiss")}
        </Button>
        <Show when={!single() && reviewing()}>
          <Button variant="primary" size="small" disabled={sending()} onClick={() => reply(questions().map((_, index) => [...(answers[index] ?? [])]))}>
            {i18n.t("ui.common.submit")}
          </Button>
        </Show>
        <Show when={!single() && !reviewing() && current()?.multiple}>
          <Button variant="secondary" size="small" disabled={sending() || (answers[tab()]?.length ?? 0) === 0} onClick={() => selectTab(tab() + 1)}>
            {i18n.t("ui.common.next")}
          </Button>
        </Show>
      </div>
    </div>
  )
}
