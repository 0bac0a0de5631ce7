// The lookup functions: `flatten`, `translator` and `resolveTemplate`.

/** Parameters of a text's "{{name}}" placeholders. */
export type TranslateParams = Record<string, string | number | boolean>

/** A dictionary entry: a text, or (none exists in these dictionaries) a function producing one. */
export type DictionaryValue = string | ((...args: never[]) => string)

/** A dictionary as written: dotted keys, possibly with nested objects. */
export interface DictionaryTree {
  [key: string]: DictionaryValue | DictionaryTree
}

/** A dictionary with every key flat and dotted. */
export type FlatDictionary = Record<string, DictionaryValue>

function isTree(value: unknown): value is DictionaryTree {
  return typeof value === "object" && value !== null && !Array.isArray(value)
}

/** A dictionary to a flat key map; nested objects add their members under dotted keys. */
export function flatten(tree: DictionaryTree, prefix = ""): FlatDictionary {
  const flat: FlatDictionary = {}
  for (const [key, value] of Object.entries(tree)) {
    const full = prefix ? `${prefix}.${key}` : key
    if (isTree(value)) Object.assign(flat, flatten(value, full))
    else flat[full] = value
  }
  return flat
}

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")
}

/**
 * Fills a text: for each parameter, every "{{", optional blanks, the parameter's name, optional
 * blanks and "}}" becomes the parameter's value. Placeholders without a parameter stay as written.
 */
export function resolveTemplate(text: string, params?: TranslateParams): string {
  if (!params) return text
  let result = text
  for (const [name, value] of Object.entries(params)) {
    const pattern = new RegExp(`\\{\\{\\s*${escapeRegExp(name)}\\s*\\}\\}`, "g")
    // A replacer function keeps "$&" and the like in values literal.
    result = result.replace(pattern, () => String(value))
  }
  return result
}

/** Looks a key up; no value for a missing key (or for one that is neither a text nor a function). */
export type Lookup<P = TranslateParams> = (key: string, params?: P) => string | undefined

/**
 * A dictionary source (a dictionary, or a function returning the current one, read at each
 * lookup) and a template function to a lookup function. A key that starts with "." loses that
 * first character; a text is filled by the template function; a function is called with the
 * parameters; anything else counts as missing.
 */
export function translator<P = TranslateParams>(
  source: FlatDictionary | (() => FlatDictionary),
  template: (text: string, params?: P) => string,
): Lookup<P> {
  return (key, params) => {
    const dictionary = typeof source === "function" ? source() : source
    const name = key.startsWith(".") ? key.slice(1) : key
    const value = Object.hasOwn(dictionary, name) ? dictionary[name] : undefined
    if (typeof value === "string") return template(value, params)
    if (typeof value === "function") return (value as (params?: P) => unknown)(params) as string
    return undefined
  }
}
