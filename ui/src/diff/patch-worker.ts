// The line-diff worker: answers each request with the unified patch between its two texts.

import { unifiedPatch } from "./line-diff"
import type { PatchReply, PatchRequest } from "./patch-service"

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<PatchRequest & { id: number }>) => void) | null
  postMessage(message: PatchReply): void
}

scope.onmessage = (event) => {
  const { id, name, oldName, before, after } = event.data
  try {
    scope.postMessage({ id, patch: unifiedPatch(name, before, after, oldName) })
  } catch (error) {
    scope.postMessage({ id, error: error instanceof Error ? error.message : String(error) })
  }
}
