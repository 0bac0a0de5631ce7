// The bash, to-do and question rows.

import { BasicTool } from "@larkspan/ui/basic-tool"
import { useI18n } from "@larkspan/ui/context/i18n"
import { createMemo, For, Show } from "solid-js"
import { useData } from "../../timeline/data"
import { relativizeProjectPaths } from "../relativize"
import { type ToolRendererProps, ToolRegistry } from "./registry"
import { bashBody, questionAnswers, todoItems, todoProgress } from "./text"
import { countLabel } from "./tool-info"
import { ToolOutput } from "./tool-output"
import { asList, asText } from "./values"

export function BashTool(props: ToolRendererProps) {
  const i18n = useI18n()
  const data = useData()
  const body = () => bashBody(props.input, props.metadata, relativizeProjectPaths(props.output ?? "", data.directory))
  return (
    <BasicTool
      icon="console"
      trigger={{ title: i18n.t("ui.tool.shell"), subtitle: asText(props.input.description) }}
      hideDetails={props.hideDetails}
      defaultOpen={props.defaultOpen}
      forceOpen={props.forceOpen}
      locked={props.locked}
    >
      <ToolOutput text={body()} />
    </BasicTool>
  )
}

export function TodoWriteTool(props: ToolRendererProps) {
  const i18n = useI18n()
  const items = createMemo(() => todoItems(props.input, props.metadata))
  return (
    <BasicTool
      icon="checklist"
      trigger={{ title: i18n.t("ui.tool.todos"), subtitle: todoProgress(items()) }}
      hideDetails={props.hideDetails}
      defaultOpen={props.defaultOpen ?? true}
      forceOpen={props.forceOpen}
      locked={props.locked}
    >
      <div data-component="todos">
        <For each={items()}>
          {(item) => (
            <TodoCheck completed={item.completed} content={item.content} />
          )}
        </For>
      </div>
    </BasicTool>
  )
}

const CheckMark = () => (
  <svg viewBox="0 0 12 12" width="12" height="12" fill="none" aria-hidden="true">
    <path d="M3 6.5L5 8.5L9 3.5" stroke="currentColor" stroke-width="1.5" stroke-linecap="square" />
  </svg>
)

/**
 * A read-only check box in the kit's checkbox markup. Plain elements rather than the interactive
 * kit checkbox: a long turn holds many to-do lists, and nothing here takes input.
 */
function TodoCheck(props: { completed: boolean; content: string }) {
  return (
    <label data-component="checkbox" data-checked={props.completed ? "" : undefined} data-readonly="">
      <input data-slot="checkbox-checkbox-input" type="checkbox" checked={props.completed} disabled aria-readonly="true" />
      <span data-slot="checkbox-checkbox-control">
        <Show when={props.completed}>
          <CheckMark />
        </Show>
      </span>
      <span data-slot="checkbox-checkbox-content">
        <span data-slot="message-part-todo-content" data-completed={props.completed ? "completed" : undefined}>
          {props.content}
        </span>
      </span>
    </label>
  )
}

export function QuestionTool(props: ToolRendererProps) {
  const i18n = useI18n()
  const count = () => asList(props.input.questions).length
  const answers = createMemo(() => questionAnswers(props.input, props.metadata))
  const subtitle = () => {
    if (count() === 0) return ""
    if (answers()) return i18n.t("ui.question.subtitle.answered", { count: count() })
    return countLabel(count(), "ui.common.question", i18n.t)
  }
  return (
    <BasicTool
      icon="bubble-5"
      trigger={{ title: i18n.t("ui.tool.questions"), subtitle: subtitle() }}
      hideDetails={props.hideDetails}
      defaultOpen={props.defaultOpen ?? !!answers()}
      forceOpen={props.forceOpen}
      locked={props.locked}
    >
      <Show when={answers()}>
        {(list) => (
          <div data-component="question-answers">
            <For each={list()}>
              {(entry) => (
                <div data-slot="question-answer-item">
                  <div data-slot="question-text">{entry.question}</div>
                  <div data-slot="answer-text">
                    {entry.answers.length > 0 ? entry.answers.join(", ") : i18n.t("ui.question.answer.none")}
                  </div>
                </div>
              )}
            </For>
          </div>
        )}
      </Show>
    </BasicTool>
  )
}

ToolRegistry.register({ name: "bash", render: BashTool })
ToolRegistry.register({ name: "todowrite", render: TodoWriteTool })
ToolRegistry.register({ name: "question", render: QuestionTool })
