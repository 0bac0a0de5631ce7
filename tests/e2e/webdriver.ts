// A small W3C WebDriver client for WebKitWebDriver, which drives the real application binary.

export interface WebDriverError {
  error: string
  message: string
}

export class WebDriverSession {
  constructor(
    readonly base: string,
    readonly id: string,
  ) {}

  async command<T>(method: "GET" | "POST" | "DELETE", path: string, body?: unknown): Promise<T> {
    const response = await fetch(`${this.base}/session/${this.id}${path}`, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    })
    const json = (await response.json()) as { value: T | WebDriverError }
    if (!response.ok) {
      const error = json.value as WebDriverError
      throw new Error(`WebDriver ${method} ${path}: ${error.error}: ${error.message}`)
    }
    return json.value as T
  }

  /** Runs `body` (a function body) in the page; it receives `args` and returns a value or promise. */
  execute<T>(body: string, ...args: unknown[]): Promise<T> {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (async (...args) => { ${body} })(...Array.prototype.slice.call(arguments, 0, -1)))
        .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error && error.message !== undefined ? error.message : error) }))`
    return this.command<{ ok: boolean; value: T; error: string }>("POST", "/execute/async", { script, args }).then(
      (result) => {
        if (!result.ok) throw new Error(result.error)
        return result.value
      },
    )
  }

  url(): Promise<string> {
    return this.command<string>("GET", "/url")
  }

  title(): Promise<string> {
    return this.command<string>("GET", "/title")
  }

  async close(): Promise<void> {
    await fetch(`${this.base}/session/${this.id}`, { method: "DELETE" }).catch(() => undefined)
  }
}

export async function createSession(base: string, binary: string, args: string[]): Promise<WebDriverSession> {
  const response = await fetch(`${base}/session`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    // A binary that ends before it opens a window (a failed start) leaves the driver waiting.
    signal: AbortSignal.timeout(60_000),
    body: JSON.stringify({
      capabilities: {
        alwaysMatch: {
          "webkitgtk:browserOptions": { binary, args: ["--automation", ...args] },
          timeouts: { script: 30000 },
        },
      },
    }),
  })
  const json = (await response.json()) as { value: { sessionId?: string } & Partial<WebDriverError> }
  if (!response.ok || !json.value.sessionId)
    throw new Error(`could not start a WebDriver session: ${json.value.error}: ${json.value.message}`)
  return new WebDriverSession(base, json.value.sessionId)
}
