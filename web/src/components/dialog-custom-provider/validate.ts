// The custom provider form's check, apart from the page: every field's error (as a dictionary
// key), and, when there is none, the configuration to send and the key to store.

export const PROVIDER_ID_PATTERN = /^[a-z0-9][a-z0-9-_]*$/
export const OPENAI_COMPATIBLE_PACKAGE = "@ai-sdk/openai-compatible"

export interface CustomProviderForm {
  providerID: string
  name: string
  baseURL: string
  apiKey: string
  models: Array<{ id: string; name: string }>
  headers: Array<{ key: string; value: string }>
}

export interface CustomProviderErrors {
  providerID?: string
  name?: string
  baseURL?: string
  models: Array<{ id?: string; name?: string }>
  headers: Array<{ key?: string; value?: string }>
}

export interface CustomProviderConfig {
  npm: string
  name: string
  env?: string[]
  options: { baseURL: string; headers?: Record<string, string> }
  models: Record<string, { name: string }>
}

export interface CustomProviderResult {
  providerID: string
  config: CustomProviderConfig
  /** The key to store for the provider; none when the field was empty or named a variable. */
  key?: string
}

export interface ValidateContext {
  /** Ids of the providers the server knows. */
  existing: readonly string[]
  /** The configuration's `disabled_providers`. */
  disabled: readonly string[]
}

/** An environment reference "{env:NAME}": the trimmed name, else nothing. */
export function envReference(text: string): string | undefined {
  const match = /^\{env:([^{}]+)\}$/.exec(text)
  const name = match?.[1]?.trim()
  return name ? name : undefined
}

export function emptyErrors(form: Pick<CustomProviderForm, "models" | "headers">): CustomProviderErrors {
  return { models: form.models.map(() => ({})), headers: form.headers.map(() => ({})) }
}

export function hasErrors(errors: CustomProviderErrors): boolean {
  return (
    Boolean(errors.providerID || errors.name || errors.baseURL) ||
    errors.models.some((row) => row.id || row.name) ||
    errors.headers.some((row) => row.key || row.value)
  )
}

export function validate(
  form: CustomProviderForm,
  context: ValidateContext,
): { errors: CustomProviderErrors; result?: CustomProviderResult } {
  const errors = emptyErrors(form)
  const providerID = form.providerID.trim()
  const name = form.name.trim()
  const baseURL = form.baseURL.trim()
  const apiKey = form.apiKey.trim()

  if (!providerID) errors.providerID = "provider.custom.error.providerID.required"
  else if (!PROVIDER_ID_PATTERN.test(providerID)) errors.providerID = "provider.custom.error.providerID.format"
  else if (context.existing.includes(providerID) && !context.disabled.includes(providerID))
    errors.providerID = "provider.custom.error.providerID.exists"

  if (!name) errors.name = "provider.custom.error.name.required"

  if (!baseURL) errors.baseURL = "provider.custom.error.baseURL.required"
  else if (!baseURL.startsWith("http://") && !baseURL.startsWith("https://"))
    errors.baseURL = "provider.custom.error.baseURL.format"

  const models: Record<string, { name: string }> = {}
  const modelIds = new Set<string>()
  form.models.forEach((row, index) => {
    const id = row.id.trim()
    const label = row.name.trim()
    const rowErrors = errors.models[index]!
    if (!id) rowErrors.id = "provider.custom.error.required"
    else if (modelIds.has(id)) rowErrors.id = "provider.custom.error.duplicate"
    if (!label) rowErrors.name = "provider.custom.error.required"
    if (id) modelIds.add(id)
    if (id && label && !rowErrors.id) models[id] = { name: label }
  })

  const headers: Record<string, string> = {}
  const headerKeys = new Set<string>()
  form.headers.forEach((row, index) => {
    const key = row.key.trim()
    const value = row.value.trim()
    if (!key && !value) return
    const rowErrors = errors.headers[index]!
    if (!key) rowErrors.key = "provider.custom.error.required"
    else if (headerKeys.has(key.toLowerCase())) rowErrors.key = "provider.custom.error.duplicate"
    if (!value) rowErrors.value = "provider.custom.error.required"
    if (key) headerKeys.add(key.toLowerCase())
    if (key && value) headers[key] = value
  })

  if (hasErrors(errors)) return { errors }

  const env = envReference(apiKey)
  const config: CustomProviderConfig = {
    npm: OPENAI_COMPATIBLE_PACKAGE,
    name,
    ...(env ? { env: [env] } : {}),
    options: { baseURL, ...(Object.keys(headers).length > 0 ? { headers } : {}) },
    models,
  }
  return { errors, result: { providerID, config, key: env || !apiKey ? undefined : apiKey } }
}
