// URL-safe base64 of a text's UTF-8 bytes, without "=" padding, so that any text
// (every script, emoji included) can travel in a path segment and come back unchanged.

const CHUNK = 0x8000

export function base64Encode(text: string): string {
  const bytes = new TextEncoder().encode(text)
  let binary = ""
  for (let start = 0; start < bytes.length; start += CHUNK) {
    binary += String.fromCharCode(...bytes.subarray(start, start + CHUNK))
  }
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "")
}

export function base64Decode(encoded: string): string {
  const standard = encoded.replace(/-/g, "+").replace(/_/g, "/")
  const padded = standard + "=".repeat((4 - (standard.length % 4)) % 4)
  const binary = atob(padded)
  const bytes = new Uint8Array(binary.length)
  for (let index = 0; index < binary.length; index++) bytes[index] = binary.charCodeAt(index)
  return new TextDecoder().decode(bytes)
}
