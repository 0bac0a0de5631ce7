// The line-diff worker: answers each request with the unified patch between its two texts, and
// that patch parsed for the renderer (the parse of a large change would otherwise hold the page).

import { unifiedPatch } from "./line-diff"
import { fileInput, parseChange } from "./parse-change"
import type { PatchReply, PatchRequest } from "./patch-service"

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<PatchRequest & { id: number }>) => void) | null
  postMessage(message: PatchReply): void
}

scope.onmessage = (event) => {
  const { id, name, oldName, before, after } = event.data
  try {
    const patch = unifiedPatch(name, before, after, oldName)
    let parsed: ReturnType<typeof parseChange>
    try {
      parsed = parseChange(patch, fileInput(oldName, before), fileInput(name, after))
    } catch {
      // The page parses it then.
    }
    scope.postMessage({ id, patch, parsed })
  } catch (error) {
    scope.postMessage({ id, error: error instanceof Error ? error.message : String(error) })
  }
}
