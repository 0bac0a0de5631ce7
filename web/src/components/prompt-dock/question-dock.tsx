import type { QuestionRequest } from "../../sdk"
import { useSDK } from "../../context/sdk"
import { QuestionForm } from "../message/tools"

/** The question form of the dock; answers through the directory's server client. */
export function QuestionDock(props: { request: QuestionRequest }) {
  const sdk = useSDK()
  return (
    <QuestionForm
      request={props.request}
      reply={(answers) => sdk.client.question.reply({ requestID: props.request.id, answers })}
      reject={() => sdk.client.question.reject({ requestID: props.request.id })}
    />
  )
}
