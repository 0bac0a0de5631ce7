// The many forms of a project path (absolute, "file://" tab ids, quoted version-control output,
// "./" prefixes) turned into one canonical path relative to the project directory, and back into
// a file tab id.

const FILE_SCHEME = "file://"

const ESCAPES: Record<string, number> = { n: 10, r: 13, t: 9, b: 8, f: 12, v: 11 }

/**
 * Undoes version control's quoting of unusual paths: "\"caf\\303\\251.ts\"" is "café.ts". Only a
 * text between double quotes changes; the escapes give bytes, which are read as UTF-8.
 */
export function unquoteGitPath(input: string): string {
  if (input.length < 2 || !input.startsWith('"') || !input.endsWith('"')) return input
  const body = input.slice(1, -1)
  const bytes: number[] = []
  const encoder = new TextEncoder()
  for (let i = 0; i < body.length; i++) {
    const char = body[i]!
    if (char !== "\\") {
      const code = char.charCodeAt(0)
      // Quoted output is ASCII; anything wider keeps its own UTF-8 bytes rather than being cut to one.
      if (code < 0x80) bytes.push(code)
      else {
        const whole = body.codePointAt(i)!
        const text = String.fromCodePoint(whole)
        bytes.push(...encoder.encode(text))
        i += text.length - 1
      }
      continue
    }
    if (i === body.length - 1) {
      bytes.push(0x5c)
      continue
    }
    const next = body[i + 1]!
    const octal = /^[0-7]{1,3}/.exec(body.slice(i + 1, i + 4))
    if (octal) {
      bytes.push(Number.parseInt(octal[0], 8) & 0xff)
      i += octal[0].length
      continue
    }
    bytes.push(ESCAPES[next] ?? next.charCodeAt(0))
    i += 1
  }
  return new TextDecoder().decode(new Uint8Array(bytes))
}

/** The address form of a path: "/" separators, a drive letter led by "/", each segment percent-encoded. */
export function encodeFilePath(path: string): string {
  let text = path.replace(/\\/g, "/")
  if (/^[A-Za-z]:/.test(text)) text = `/${text}`
  return text
    .split("/")
    .map((segment) => encodeURIComponent(segment))
    .join("/")
}

function decodeOrKeep(text: string): string {
  try {
    return decodeURIComponent(text)
  } catch {
    return text
  }
}

export interface PathHelpers {
  normalize(input: string): string
  tab(input: string): string
  pathFromTab(tab: string): string | undefined
  normalizeDir(input: string): string
}

export function createPathHelpers(directory: () => string): PathHelpers {
  function normalize(input: string): string {
    let text = input
    // Only a tab id is an address: a plain path may hold "#", "?" or "%" in its names.
    if (text.startsWith(FILE_SCHEME)) {
      text = text.slice(FILE_SCHEME.length)
      const cut = text.search(/[#?]/)
      if (cut !== -1) text = text.slice(0, cut)
      text = decodeOrKeep(text)
    }
    text = unquoteGitPath(text)
    const root = directory().replace(/[\\/]+$/, "")
    // The directory is a prefix only as a whole: "/p/app2/x" is not inside "/p/app".
    if (root) {
      if (text === root) text = ""
      else if (text.startsWith(`${root}/`)) text = text.slice(root.length + 1)
    }
    if (text.startsWith("./")) text = text.slice(2)
    if (text.startsWith("/")) text = text.slice(1)
    return text
  }

  const normalizeDir = (input: string) => normalize(input).replace(/\/+$/, "")

  return {
    normalize,
    normalizeDir,
    tab: (input: string) => FILE_SCHEME + encodeFilePath(normalize(input)),
    pathFromTab: (tab: string) => (tab.startsWith(FILE_SCHEME) ? normalize(tab) : undefined),
  }
}
