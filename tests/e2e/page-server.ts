// The agent server reached from inside the application's page, through the shell's fetch with the
// page's own credentials, as the front end reaches it.

import type { RunningApp } from "./harness"

export interface PageServer {
  url: string
  password: string
  directory: string
}

/** Calls the server for the directory; answers the JSON body, and fails on an error status. */
export function pageRequest<T>(app: RunningApp, server: PageServer, method: string, path: string, body?: unknown): Promise<T> {
  return app.session.execute<T>(
    `const [url, method, directory, body, password] = args
    const response = await window.__PLATFORM__.http.fetch(url, {
      method,
      headers: {
        Authorization: "Basic " + btoa("ferncast:" + password),
        "Content-Type": "application/json",
        "x-ferncast-directory": directory,
      },
      body: body == null ? undefined : JSON.stringify(body),
    })
    if (!response.ok) throw new Error(method + " " + url + ": " + response.status)
    return await response.json()`,
    `${server.url}${path}`,
    method,
    server.directory,
    body,
    server.password,
  )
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
