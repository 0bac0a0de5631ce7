// The bash, to-do and question rows.

import { BasicTool } from "@larkspan/ui/basic-tool"
import { Checkbox } from "@larkspan/ui/checkbox"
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
            <Checkbox
              readOnly
              checked={item.completed}
              label={
                <span data-slot="message-part-todo-content" data-completed={item.completed ? "completed" : undefined}>
                  {item.content}
                </span>
              }
            />
          )}
        </For>
      </div>
    </BasicTool>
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
