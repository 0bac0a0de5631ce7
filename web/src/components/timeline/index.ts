export { AssistantMessageItem, type HiddenCall, stepParts } from "./assistant-message-item"
export {
  computeStatusFromPart,
  findLast,
  isAttachment,
  shouldMarkBoundaryGesture,
  statusPart,
  unwrap,
} from "./conversation"
export { DataProvider, type DataProviderProps, type DataValue, useData } from "./data"
export { MessageTimeline, type MessageTimelineProps, type TitleState } from "./message-timeline"
export { SessionTurn, type SessionTurnProps } from "./session-turn"
