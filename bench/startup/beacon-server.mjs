// The HTTP server the page's beacons post to; `next(path)` resolves with the next report posted
// to that path ("/painted", "/ready"). Reports nobody waits for are dropped.
import { readFileSync } from "node:fs"
import { createServer } from "node:http"
import { resolve } from "node:path"

/** The text of one of the benchmark page's beacon scripts, as built into `benchDist`. */
export const beaconScript = (benchDist, name) => readFileSync(resolve(benchDist, name), "utf8")

/** The port the built benchmark page posts its beacons to. */
export const beaconPortOf = (benchDist) => Number(/kDefaultPort = (\d+)/.exec(beaconScript(benchDist, "bench-beacon.js"))[1])

export function startBeaconServer(port) {
  const waiters = new Map()
  const server = createServer((request, response) => {
    const receivedAt = performance.now()
    let body = ""
    request.on("data", (chunk) => (body += chunk))
    request.on("end", () => {
      response.writeHead(204, { "access-control-allow-origin": "*" }).end()
      const resolveReport = waiters.get(request.url)
      if (request.method !== "POST" || !resolveReport) return
      waiters.delete(request.url)
      resolveReport({ ...JSON.parse(body), receivedAt })
    })
  })
  return new Promise((resolveServer, reject) => {
    server.once("error", (error) => reject(new Error(`beacon port ${port}: ${error.message}`)))
    server.listen(port, "127.0.0.1", () =>
      resolveServer({
        next: (path) => new Promise((resolveReport) => waiters.set(path, resolveReport)),
        close: () => server.close(),
      }),
    )
  })
}
