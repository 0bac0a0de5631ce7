import { fileURLToPath } from "node:url"
import { build, preview } from "vite"
import type { TestProject } from "vitest/node"

const fixtures = {
  kitUrl: fileURLToPath(new URL("./kit/vite.config.ts", import.meta.url)),
  layoutUrl: fileURLToPath(new URL("./layout/vite.config.ts", import.meta.url)),
}

declare module "vitest" {
  export interface ProvidedContext {
    /** Address of the kit's fixture page. */
    kitUrl: string
    /** Address of the Layout context's fixture page. */
    layoutUrl: string
  }
}

/** Builds the fixture pages and serves each on the loopback address for the browser specs. */
export default async function setup(project: TestProject) {
  const servers: Array<{ close(): Promise<void> }> = []
  for (const [name, configFile] of Object.entries(fixtures) as Array<[keyof typeof fixtures, string]>) {
    await build({ configFile, logLevel: "warn" })
    const server = await preview({
      configFile,
      logLevel: "warn",
      preview: { host: "127.0.0.1", port: 0, strictPort: false, open: false },
    })
    servers.push(server)
    const url = server.resolvedUrls?.local[0]
    if (!url) throw new Error(`The fixture server of ${name} reported no address`)
    project.provide(name, url)
  }
  return async () => {
    for (const server of servers) await server.close()
  }
}
