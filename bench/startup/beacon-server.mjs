// The HTTP server the page's beacon posts to; `next()` resolves with the next report.
import { createServer } from "node:http"

export function startBeaconServer(port) {
  let waiter = null
  const server = createServer((request, response) => {
    const receivedAt = performance.now()
    let body = ""
    request.on("data", (chunk) => (body += chunk))
    request.on("end", () => {
      response.writeHead(204, { "access-control-allow-origin": "*" }).end()
      if (request.method !== "POST" || !waiter) return
      const resolveReport = waiter
      waiter = null
      resolveReport({ ...JSON.parse(body), receivedAt })
    })
  })
  return new Promise((resolveServer, reject) => {
    server.once("error", (error) => reject(new Error(`beacon port ${port}: ${error.message}`)))
    server.listen(port, "127.0.0.1", () =>
      resolveServer({
        next: () => new Promise((resolveReport) => (waiter = resolveReport)),
        close: () => server.close(),
      }),
    )
  })
}
