// Loading a session's messages in pages: each load asks for a multiple of 400 of the latest
// messages and replaces the session's list and its messages' parts in one batch.

import { batch, untrack } from "solid-js"
import { type SetStoreFunction, type Store, unwrap } from "solid-js/store"
import type { FerncastClient, MessageWithParts } from "../../sdk"
import { sameValue, setListById } from "./merge-list"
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

/**
 * Writes a page of messages and their parts into the store, in one batch. A page repeats the
 * messages already held, so unchanged messages and part lists are left as they are.
 */
export function applyMessages(
  store: Store<DirectoryStore>,
  set: SetStoreFunction<DirectoryStore>,
  sessionID: string,
  items: readonly MessageWithParts[],
  skip?: (messageID: string) => boolean,
) {
  const raw = unwrap(store)
  const valid = items.filter((item) => typeof item?.info?.id === "string" && item.info.id !== "")
  // A message that an event changed since the request left keeps the event's version (or its absence).
  const held = skip ? new Map((raw.message[sessionID] ?? []).map((info) => [info.id, info])) : undefined
  const kept = skip ? valid.filter((item) => !skip(item.info.id)) : valid
  let infos = kept.map((item) => item.info)
  if (skip) {
    const answered = new Set(kept.map((item) => item.info.id))
    for (const [id, info] of held!) if (!answered.has(id) && skip(id)) infos.push(info)
  }
  infos = SortedList.from(infos)
  batch(() => {
    const anySet = set as AnySet
    untrack(() => {
      if (!sameValue(raw.message[sessionID], infos)) {
        setListById(anySet, ["message", sessionID], store.message[sessionID], infos)
      }
      for (const item of kept) {
        const id = item.info.id
        const parts = SortedList.from(Array.isArray(item.parts) ? item.parts : [])
        // Compared on the plain data first: reading through the store costs far more.
        if (sameValue(raw.part[id], parts)) continue
        setListById(anySet, ["part", id], store.part[id], parts)
      }
    })
  })
  return kept.length
}

export interface LoadMessagesInput {
  client: Pick<FerncastClient<true>, "session">
  store: Store<DirectoryStore>
  set: SetStoreFunction<DirectoryStore>
  sessionID: string
  limit: number
  retry?: RetryOptions
  /** Messages to leave as the store holds them. */
  skip?: (messageID: string) => boolean
}

export async function loadMessages(input: LoadMessagesInput): Promise<LoadedMessages> {
  const { data } = await retry(
    () => input.client.session.messages({ sessionID: input.sessionID, limit: input.limit }),
    input.retry,
  )
  const items = Array.isArray(data) ? data : []
  applyMessages(input.store, input.set, input.sessionID, items, input.skip)
  return { limit: input.limit, complete: items.length < input.limit }
}
