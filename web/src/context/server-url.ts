// Server addresses: their normal form, display name and the key their project lists are kept under.

/** Trimmed, with "http://" in front when it has no http or https scheme, without trailing "/"; blank gives none. */
export function normalizeServerUrl(text: string | undefined | null): string | undefined {
  const trimmed = (text ?? "").trim()
  if (!trimmed) return undefined
  const withScheme = /^https?:\/\//.test(trimmed) ? trimmed : `http://${trimmed}`
  return withScheme.replace(/\/+$/, "")
}

/** The address without its scheme and trailing "/" ("" for none). */
export function serverDisplayName(url: string | undefined | null): string {
  if (!url) return ""
  return url.replace(/^https?:\/\//, "").replace(/\/+$/, "")
}

/** "local" for localhost and 127.0.0.1 on any port, else the full address; "" for none. */
export function projectsKey(url: string | undefined | null): string {
  if (!url) return ""
  const host = url.replace(/^https?:\/\//, "").split(":")[0]
  return host === "localhost" || host === "127.0.0.1" ? "local" : url
}

/** Whether a typed address looks complete enough to check its health while the user types. */
export function looksComplete(text: string): boolean {
  const url = normalizeServerUrl(text)
  if (!url) return false
  const host = url.replace(/^https?:\/\//, "").split("/")[0] ?? ""
  if (!host) return false
  return host.includes("localhost") || host.startsWith("127.0.0.1") || host.includes(".") || host.includes(":")
}
