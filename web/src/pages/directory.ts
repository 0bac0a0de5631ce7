// A project directory as it travels in a route: the base64url text of its UTF-8 bytes.

import { base64Decode, base64Encode } from "@larkspan/ui/text"

/** The route segment of a directory. */
export function encodeDirectory(directory: string): string {
  return base64Encode(directory)
}

/**
 * The directory of a route segment, or nothing when the segment is not base64url text of UTF-8
 * bytes or decodes to an empty text. The decoder throws on characters outside the alphabet and
 * turns bytes that are not UTF-8 into U+FFFD; a text that does not encode back to the same
 * segment was one of those.
 */
export function decodeDirectory(segment: string | undefined): string | undefined {
  if (!segment) return undefined
  let text: string
  try {
    text = base64Decode(segment)
  } catch {
    return undefined
  }
  if (text === "" || base64Encode(text) !== segment) return undefined
  return text
}
