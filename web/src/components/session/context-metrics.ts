// How full the model's context window is and what fills it: token counts and cost from the
// session's assistant messages, and an estimate of the last request's input by kind of content.

export interface MetricsMessage {
  id: string
  role: "user" | "assistant"
  time?: { created?: number }
  cost?: number
  providerID?: string
  modelID?: string
  tokens?: { input?: number; output?: number; reasoning?: number; cache?: { read?: number; write?: number } }
  system?: string
}

export interface MetricsProvider {
  id: string
  name?: string
  models?: Record<string, { name?: string; limit?: { context?: number } } | undefined>
}

export interface ContextUsage {
  message: MetricsMessage
  provider?: MetricsProvider
  model?: { name?: string; limit?: { context?: number } }
  providerLabel: string
  modelLabel: string
  /** Absent when the model's limit is unknown (a limit of 0 or less counts as unknown). */
  limit?: number
  input: number
  output: number
  reasoning: number
  cacheRead: number
  cacheWrite: number
  total: number
  /** Percent of the limit, rounded; null without a known limit. */
  usage: number | null
}

export interface SessionContextMetrics {
  totalCost: number
  context?: ContextUsage
}

const num = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0)

function tokensOf(message: MetricsMessage) {
  const tokens = message.tokens
  const input = num(tokens?.input)
  const output = num(tokens?.output)
  const reasoning = num(tokens?.reasoning)
  const cacheRead = num(tokens?.cache?.read)
  const cacheWrite = num(tokens?.cache?.write)
  return { input, output, reasoning, cacheRead, cacheWrite, total: input + output + reasoning + cacheRead + cacheWrite }
}

export function getSessionContextMetrics(
  messages: readonly MetricsMessage[],
  providers: readonly MetricsProvider[],
): SessionContextMetrics {
  const assistants = messages.filter((message) => message.role === "assistant")
  const totalCost = assistants.reduce((sum, message) => sum + num(message.cost), 0)
  const message = assistants.findLast((item) => tokensOf(item).total > 0)
  if (!message) return { totalCost }
  const counts = tokensOf(message)
  const provider = providers.find((item) => item.id === message.providerID)
  const model = message.modelID ? provider?.models?.[message.modelID] : undefined
  const rawLimit = model?.limit?.context
  // A limit of 0 or less is a model that does not say: unknown, never a division by it.
  const limit = typeof rawLimit === "number" && rawLimit > 0 ? rawLimit : undefined
  return {
    totalCost,
    context: {
      message,
      provider,
      model,
      providerLabel: provider?.name || message.providerID || "",
      modelLabel: model?.name || message.modelID || "",
      limit,
      ...counts,
      usage: limit === undefined ? null : Math.round((counts.total / limit) * 100),
    },
  }
}

// --- the breakdown of the last request's input ---

export interface BreakdownPart {
  type: string
  text?: unknown
  source?: { value?: unknown; text?: { value?: unknown } }
  state?: { status?: string; input?: unknown; raw?: unknown; output?: unknown; error?: unknown }
}

export type SegmentKey = "system" | "user" | "assistant" | "tool" | "other"

export interface Segment {
  key: SegmentKey
  tokens: number
  /** Share of the input in percent. */
  share: number
  /** The share rounded to one decimal, with "%". */
  label: string
}

export const SEGMENT_COLORS: Record<SegmentKey, string> = {
  system: "--syntax-info",
  user: "--syntax-success",
  assistant: "--syntax-property",
  tool: "--syntax-warning",
  other: "--syntax-comment",
}

const length = (value: unknown) => (typeof value === "string" ? value.length : 0)

/** Character counts per kind of content. */
export function characterCounts(input: {
  systemPrompt: string | undefined
  messages: readonly { id: string; role: string }[]
  parts: (messageID: string) => readonly BreakdownPart[]
}) {
  let user = 0
  let assistant = 0
  let tool = 0
  for (const message of input.messages) {
    for (const part of input.parts(message.id)) {
      if (message.role === "user") {
        if (part.type === "text") user += length(part.text)
        else if (part.type === "file") user += length(part.source?.text?.value)
        else if (part.type === "agent") user += length(part.source?.value)
      } else if (message.role === "assistant") {
        if (part.type === "text" || part.type === "reasoning") assistant += length(part.text)
      }
      if (part.type === "tool") {
        const state = part.state
        const keys = state?.input && typeof state.input === "object" ? Object.keys(state.input).length : 0
        tool += keys * 16
        if (state?.status === "pending") tool += length(state.raw)
        else if (state?.status === "completed") tool += length(state.output)
        else if (state?.status === "error") tool += length(state.error)
      }
    }
  }
  return { system: length(input.systemPrompt), user, assistant, tool }
}

/** The input split into estimated segments (4 characters a token), scaled down to fit the input. */
export function contextBreakdown(
  input: number,
  characters: { system: number; user: number; assistant: number; tool: number },
  format: (share: number) => string = (share) => `${Math.round(share * 10) / 10}%`,
): Segment[] | undefined {
  if (!(input > 0)) return undefined
  const estimate = {
    system: Math.ceil(characters.system / 4),
    user: Math.ceil(characters.user / 4),
    assistant: Math.ceil(characters.assistant / 4),
    tool: Math.ceil(characters.tool / 4),
  }
  const sum = estimate.system + estimate.user + estimate.assistant + estimate.tool
  let tokens: Record<SegmentKey, number>
  if (sum <= input) tokens = { ...estimate, other: input - sum }
  else {
    const scale = input / sum
    const scaled = {
      system: Math.floor(estimate.system * scale),
      user: Math.floor(estimate.user * scale),
      assistant: Math.floor(estimate.assistant * scale),
      tool: Math.floor(estimate.tool * scale),
    }
    tokens = { ...scaled, other: Math.max(0, input - (scaled.system + scaled.user + scaled.assistant + scaled.tool)) }
  }
  const order: SegmentKey[] = ["system", "user", "assistant", "tool", "other"]
  return order
    .filter((key) => tokens[key] > 0)
    .map((key) => {
      const share = (tokens[key] / input) * 100
      return { key, tokens: tokens[key], share, label: format(share) }
    })
}
