import { describe, expect, it } from "vitest"
import { type CustomProviderForm, validate } from "./validate"

const form = (patch: Partial<CustomProviderForm> = {}): CustomProviderForm => ({
  providerID: "my-llm_2",
  name: "My LLM",
  baseURL: "https://llm.example.test/v1",
  apiKey: "",
  models: [{ id: "fast", name: "Fast" }],
  headers: [{ key: "", value: "" }],
  ...patch,
})

const context = { existing: ["quillmark", "gone"], disabled: ["gone"] }

describe("validate", () => {
  it.each<[string, Partial<CustomProviderForm>, string | undefined]>([
    ["empty id", { providerID: "  " }, "provider.custom.error.providerID.required"],
    ["a capital letter", { providerID: "MyLLM" }, "provider.custom.error.providerID.format"],
    ["a leading hyphen", { providerID: "-llm" }, "provider.custom.error.providerID.format"],
    ["a dot", { providerID: "my.llm" }, "provider.custom.error.providerID.format"],
    ["an existing provider", { providerID: "quillmark" }, "provider.custom.error.providerID.exists"],
    ["an existing but disabled provider", { providerID: "gone" }, undefined],
    ["digits, hyphens and underscores", { providerID: "0a-b_c" }, undefined],
  ])("provider id: %s", (_name, patch, error) => {
    expect(validate(form(patch), context).errors.providerID).toBe(error)
  })

  it.each<[string, string, string | undefined]>([
    ["empty", "", "provider.custom.error.baseURL.required"],
    ["no scheme", "llm.example.test/v1", "provider.custom.error.baseURL.format"],
    ["another scheme", "ftp://llm.example.test", "provider.custom.error.baseURL.format"],
    ["http", "http://127.0.0.1:8080/v1", undefined],
  ])("base URL: %s", (_name, baseURL, error) => {
    expect(validate(form({ baseURL }), context).errors.baseURL).toBe(error)
  })

  it("sends a plain key as the key, and an environment reference as `env` with no key", () => {
    expect(validate(form({ apiKey: " sk-123 " }), context).result?.key).toBe("sk-123")
    const env = validate(form({ apiKey: "{env: LLM_KEY }" }), context).result
    expect(env?.key).toBeUndefined()
    expect(env?.config.env).toEqual(["LLM_KEY"])
    expect(validate(form({ apiKey: "" }), context).result).toMatchObject({ key: undefined })
    expect(validate(form({ apiKey: "" }), context).result?.config).not.toHaveProperty("env")
  })

  it("marks empty and duplicate model rows in their own row", () => {
    const { errors, result } = validate(
      form({ models: [{ id: "fast", name: "Fast" }, { id: "fast", name: "Again" }, { id: "", name: "" }] }),
      context,
    )
    expect(result).toBeUndefined()
    expect(errors.models).toEqual([
      {},
      { id: "provider.custom.error.duplicate" },
      { id: "provider.custom.error.required", name: "provider.custom.error.required" },
    ])
  })

  it("ignores a blank header row, marks half-filled rows, and compares keys without case", () => {
    const { errors } = validate(
      form({
        headers: [
          { key: "X-Team", value: "a" },
          { key: "", value: "" },
          { key: "x-team", value: "b" },
          { key: "X-Only-Key", value: " " },
        ],
      }),
      context,
    )
    expect(errors.headers).toEqual([
      {},
      {},
      { key: "provider.custom.error.duplicate" },
      { value: "provider.custom.error.required" },
    ])
  })

  it("builds the configuration of a valid form, headers only when given", () => {
    const { result } = validate(
      form({ headers: [{ key: "X-Team", value: "core" }], models: [{ id: "fast", name: "Fast" }, { id: "big", name: "Big" }] }),
      context,
    )
    expect(result).toEqual({
      providerID: "my-llm_2",
      key: undefined,
      config: {
        npm: "@ai-sdk/openai-compatible",
        name: "My LLM",
        options: { baseURL: "https://llm.example.test/v1", headers: { "X-Team": "core" } },
        models: { fast: { name: "Fast" }, big: { name: "Big" } },
      },
    })
    expect(validate(form(), context).result?.config.options).toEqual({ baseURL: "https://llm.example.test/v1" })
  })
})
