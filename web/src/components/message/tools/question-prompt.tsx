import type { QuestionRequest } from "../../../sdk"
import { useData } from "../../timeline/data"
import { QuestionForm } from "./question-form"

/** The question form in the timeline row of the call that asks; answers through `Data`. */
export function QuestionPrompt(props: { request: QuestionRequest }) {
  const data = useData()
  return (
    <QuestionForm
      request={props.request}
      reply={(answers) => data.replyToQuestion({ requestID: props.request.id, answers })}
      reject={() => data.rejectQuestion({ requestID: props.request.id })}
    />
  )
}
