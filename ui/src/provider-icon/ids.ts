// The model providers the provider sprite has a symbol for, in sprite order.

export const PROVIDER_ICON_IDS = [
  "zhipuai", "zhipuai-coding-plan", "zenmux", "zai", "zai-coding-plan", "xiaomi", "xai", "wandb", "vultr", "vercel",
  "venice", "v0", "upstage", "togetherai", "synthetic", "submodel", "siliconflow", "siliconflow-cn", "scaleway",
  "sap-ai-core", "requesty", "poe", "perplexity", "ovhcloud", "openrouter", "ferncast", "openai", "ollama-cloud",
  "nvidia", "nebius", "nano-gpt", "morph", "moonshotai", "moonshotai-cn", "modelscope", "mistral", "minimax",
  "minimax-cn", "lucidquery", "lmstudio", "llama", "kimi-for-coding", "io-net", "inference", "inception", "iflowcn",
  "huggingface", "helicone", "groq", "google", "google-vertex", "google-vertex-anthropic", "github-models",
  "github-copilot", "friendli", "fireworks-ai", "fastrouter", "deepseek", "deepinfra", "cortecs", "cohere",
  "cloudflare-workers-ai", "cloudflare-ai-gateway", "chutes", "cerebras", "baseten", "bailing", "azure",
  "azure-cognitive-services", "anthropic", "amazon-bedrock", "alibaba", "alibaba-cn", "aihubmix", "abacus",
] as const

export type ProviderIconId = (typeof PROVIDER_ICON_IDS)[number]

/** The symbol shown for a provider the sprite does not know. */
export const FALLBACK_PROVIDER_ICON: ProviderIconId = "synthetic"

const known: ReadonlySet<string> = new Set(PROVIDER_ICON_IDS)

export function providerIconId(id: string): ProviderIconId {
  return known.has(id) ? (id as ProviderIconId) : FALLBACK_PROVIDER_ICON
}

/** One or two capitals standing for a provider: the first letters of its first two words. */
export function monogram(id: string): string {
  const words = id.split("-").filter(Boolean)
  const letters = words.length > 1 ? words[0]![0]! + words[1]![0]! : id.slice(0, 2)
  return letters.toUpperCase()
}
