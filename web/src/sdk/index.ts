// The typed client of the agent server (Parts 2.120 and 2.103).
export {
  createFerncastClient,
  encodeDirectoryHeader,
  errorMessage,
  serializeQuery,
  DIRECTORY_HEADER,
  type ApiError,
  type CallOptions,
  type ClientOptions,
  type FailureResult,
  type FerncastClient,
  type FetchLike,
  type Result,
  type SuccessResult,
} from "./client"
export { operations, type OperationName, type OperationSpec, type OperationTypes } from "./operations"
export { readEventStream, type StreamEvent, type StreamOptions, type StreamResult } from "./sse"
export type * from "./types"
