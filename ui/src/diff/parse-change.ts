// A computed patch turned into what the renderer draws, with both versions attached so collapsed
// lines can still be expanded. Shared by the line-diff worker (which parses there, off the page's
// thread) and the diff view (which parses only what a worker could not).

import { type FileDiffMetadata, processFile } from "@pierre/diffs"
import { checksum } from "../text/checksum"

export type FileInput = { name: string; contents: string; cacheKey?: string }

/** A version of a file as the renderer takes it; the key lets its highlighter reuse earlier work. */
export function fileInput(name: string, contents: string): FileInput {
  return { name, contents, cacheKey: checksum(contents) }
}

export function parseChange(patch: string, oldFile: FileInput, newFile: FileInput): FileDiffMetadata | undefined {
  const cacheKey = oldFile.cacheKey && newFile.cacheKey ? `fast:${oldFile.cacheKey}:${newFile.cacheKey}` : undefined
  return processFile(patch, { oldFile, newFile, cacheKey })
}
