// Tool inputs and metadata arrive as loose JSON from the agent server: these readers give each
// field the shape the renderers expect, or nothing.

export type Fields = Record<string, unknown>

export function asFields(value: unknown): Fields {
  return value && typeof value === "object" && !Array.isArray(value) ? (value as Fields) : {}
}

export function asText(value: unknown): string | undefined {
  return typeof value === "string" ? value : undefined
}

export function asNumber(value: unknown): number | undefined {
  return typeof value === "number" && Number.isFinite(value) ? value : undefined
}

export function asList(value: unknown): unknown[] {
  return Array.isArray(value) ? value : []
}
