// The agent server reached from inside the application's page, through the shell's fetch with the
// page's own credentials, as the front end reaches it.

import type { RunningApp } from "./harness"

export interface PageServer {
  url: string
  password: string
  directory: string
}

interface PageAnswer {
  status: number
  text: string
}

/**
 * One request from the page. Without `server` it goes to the server the page is connected to,
 * with the page's own password; `directory` is sent only when given.
 */
function pageFetch(
  app: RunningApp,
  server: Partial<PageServer> | undefined,
  method: string,
  path: string,
  directory: string | undefined,
  body: unknown,
): Promise<PageAnswer> {
  return app.session.execute<PageAnswer>(
    `const [url, password, method, path, directory, body] = args
    const base = url ?? document.querySelector("[data-component=app]").dataset.server
    const headers = { Authorization: "Basic " + btoa("ferncast:" + (password ?? window.__FERNCAST__.serverPassword)) }
    if (directory) headers["x-ferncast-directory"] = directory
    // An absent body arrives through the driver as null.
    if (body != null) headers["Content-Type"] = "application/json"
    const response = await window.__PLATFORM__.http.fetch(base + path, { method, headers, body: body == null ? undefined : JSON.stringify(body) })
    return { status: response.status, text: await response.text() }`,
    server?.url ?? null,
    server?.password ?? null,
    method,
    path,
    directory ?? server?.directory ?? null,
    body ?? null,
  )
}

function parsed<T>(text: string): T | null {
  try {
    return JSON.parse(text) as T
  } catch {
    return null
  }
}

function ensureOk(method: string, path: string, answer: PageAnswer): string {
  if (answer.status < 200 || answer.status >= 300) throw new Error(`${method} ${path}: ${answer.status} ${answer.text}`)
  return answer.text
}

/** Calls the server for the directory; answers the status and the JSON body (null at run time when there is none). */
export async function pageResponse<T>(
  app: RunningApp,
  server: PageServer,
  method: string,
  path: string,
  body?: unknown,
): Promise<{ status: number; body: T }> {
  const answer = await pageFetch(app, server, method, path, undefined, body)
  return { status: answer.status, body: parsed<T>(answer.text) as T }
}

/** Calls the server for the directory; answers the JSON body, and fails on an error status. */
export async function pageRequest<T>(app: RunningApp, server: PageServer, method: string, path: string, body?: unknown): Promise<T> {
  return JSON.parse(ensureOk(method, path, await pageFetch(app, server, method, path, undefined, body))) as T
}

/** Calls the server the page is connected to, with its own credentials; answers the JSON body. */
export async function serverCall<T>(app: RunningApp, method: string, path: string, directory?: string, body?: unknown): Promise<T> {
  return JSON.parse(ensureOk(method, path, await pageFetch(app, undefined, method, path, directory, body))) as T
}

/** Like `serverCall`, answering the body's text. */
export async function serverText(app: RunningApp, method: string, path: string, directory?: string, body?: unknown): Promise<string> {
  return ensureOk(method, path, await pageFetch(app, undefined, method, path, directory, body))
}

/** Sends a prompt without waiting for its turn (the server answers when the turn ends). */
export function startPrompt(app: RunningApp, server: PageServer, sessionID: string, text: string): Promise<unknown> {
  return app.session.execute(
    `const [url, directory, password, text] = args
    window.__PLATFORM__.http.fetch(url, {
      method: "POST",
      headers: {
        Authorization: "Basic " + btoa("ferncast:" + password),
        "Content-Type": "application/json",
        "x-ferncast-directory": directory,
      },
      body: JSON.stringify({ parts: [{ type: "text", text }] }),
    }).catch(() => {})
    return true`,
    `${server.url}/session/${sessionID}/message`,
    server.directory,
    server.password,
    text,
  )
}
