import { describe, expect, it } from "vitest"
import { launchApp } from "./harness"

interface Started {
  steps: string[]
  answer?: { url: string; password: string | null }
  error?: string
}

const awaitInitialization = `
  const steps = []
  const channel = new window.__PLATFORM__.core.Channel((step) => steps.push(step.phase))
  try {
    const answer = await window.__PLATFORM__.core.invoke("await_initialization", { events: channel })
    return { steps, answer }
  } catch (error) {
    return { steps, error: String(error) }
  }`

describe("start-up", () => {
  it("starts the agent server with a fresh password and answers every caller alike", async () => {
    // The server takes a while to become healthy, so the page asks while the shell still waits
    // (long enough for a page that loads slowly on a busy machine).
    const app = await launchApp({ env: { LARKSPAN_STANDIN_HEALTH_FAIL_SECONDS: "15" } })
    try {
      const first = await app.session.execute<Started>(awaitInitialization)
      expect(first.error).toBeUndefined()
      expect(first.steps).toEqual(["server_waiting", "done"])
      expect(first.answer?.url).toMatch(/^http:\/\/127\.0\.0\.1:\d+$/)
      expect(first.answer?.password).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/)
      // After Done, a new caller sees "done" twice and the same answer at once.
      const again = await app.session.execute<Started>(awaitInitialization)
      expect(again.steps).toEqual(["done", "done"])
      expect(again.answer).toEqual(first.answer)
      // Answers and channel messages reach the page together; a handler that throws costs
      // neither the messages after it nor the answer.
      const throwing = await app.session.execute<Started>(`
        const steps = []
        const channel = new window.__PLATFORM__.core.Channel((step) => {
          steps.push(step.phase)
          throw new Error("a failing handler")
        })
        const answer = await window.__PLATFORM__.core.invoke("await_initialization", { events: channel })
        return { steps, answer }`)
      expect(throwing.steps).toEqual(["done", "done"])
      expect(throwing.answer).toEqual(first.answer)
      // The server wants the password.
      const url = `${first.answer!.url}/global/health`
      expect((await fetch(url)).status).toBe(401)
      const auth = "Basic " + Buffer.from(`ferncast:${first.answer!.password}`).toString("base64")
      expect((await fetch(url, { headers: { Authorization: auth } })).status).toBe(200)
      expect(app.output()).not.toContain(first.answer!.password!)
    } finally {
      await app.stop()
    }
  })

  it("answers with the server's log when the agent program fails to start", async () => {
    const app = await launchApp({
      env: { LARKSPAN_STANDIN_EXIT_STATUS: "3", LARKSPAN_STANDIN_EXIT_MESSAGE: "config file is broken" },
    })
    try {
      const result = await app.session.execute<Started>(awaitInitialization)
      expect(result.error).toMatch(/^Failed to spawn Ferncast Server\. Logs:\n/)
      expect(result.error).toContain("[STDERR] config file is broken")
      expect(result.steps).toEqual(["server_waiting", "done"])
    } finally {
      await app.stop()
    }
  }, 60_000)
})
