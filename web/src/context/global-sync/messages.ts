// Loading a session's messages in pages: each load asks for a multiple of 400 of the latest
// messages and replaces the session's list and its messages' parts in one batch.

import { batch } from "solid-js"
import { reconcile, type SetStoreFunction } from "solid-js/store"
import type { FerncastClient, MessageWithParts } from "../../sdk"
import { retry, type RetryOptions } from "./retry"
import { SortedList } from "./sorted-list"
import type { DirectoryStore } from "./types"

export const MESSAGE_PAGE = 400

/** The size of a load for `count` messages: 400, or `count` rounded up to a multiple of 400. */
export function limitFor(count: number): number {
  if (count <= MESSAGE_PAGE) return MESSAGE_PAGE
  return Math.ceil(count / MESSAGE_PAGE) * MESSAGE_PAGE
}

export interface LoadedMessages {
  limit: number
  /** Fewer messages came back than asked: there is nothing older. */
  complete: boolean
}

type AnySet = (...args: unknown[]) => void

/** Writes a page of messages and their parts into the store, in one batch. */
export function applyMessages(set: SetStoreFunction<DirectoryStore>, sessionID: string, items: readonly MessageWithParts[]) {
  const kept = items.filter((item) => typeof item?.info?.id === "string" && item.info.id !== "")
  const infos = SortedList.from(kept.map((item) => item.info))
  batch(() => {
    const anySet = set as AnySet
    anySet("message", sessionID, reconcile(infos, { key: "id" }))
    for (const item of kept) {
      anySet("part", item.info.id, reconcile(SortedList.from(item.parts ?? []), { key: "id" }))
    }
  })
  return kept.length
}

export interface LoadMessagesInput {
  client: Pick<FerncastClient<true>, "session">
  set: SetStoreFunction<DirectoryStore>
  sessionID: string
  limit: number
  retry?: RetryOptions
}

export async function loadMessages(input: LoadMessagesInput): Promise<LoadedMessages> {
  const { data } = await retry(
    () => input.client.session.messages({ sessionID: input.sessionID, limit: input.limit }),
    input.retry,
  )
  const items = Array.isArray(data) ? data : []
  applyMessages(input.set, input.sessionID, items)
  return { limit: input.limit, complete: items.length < input.limit }
}
