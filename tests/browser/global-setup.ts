import { fileURLToPath } from "node:url"
import { build, preview } from "vite"
import type { TestProject } from "vitest/node"

const configFile = fileURLToPath(new URL("./kit/vite.config.ts", import.meta.url))

declare module "vitest" {
  export interface ProvidedContext {
    /** Address of the kit's fixture page. */
    kitUrl: string
  }
}

/** Builds the kit's fixture page and serves it on the loopback address for the browser specs. */
export default async function setup(project: TestProject) {
  await build({ configFile, logLevel: "warn" })
  const server = await preview({
    configFile,
    logLevel: "warn",
    preview: { host: "127.0.0.1", port: 0, strictPort: false, open: false },
  })
  const url = server.resolvedUrls?.local[0]
  if (!url) throw new Error("The fixture server reported no address")
  project.provide("kitUrl", url)
  return async () => {
    await server.close()
  }
}
