import { fileURLToPath } from "node:url"
import { build, preview } from "vite"
import type { TestProject } from "vitest/node"

const fixtures = {
  kitUrl: fileURLToPath(new URL("./kit/vite.config.ts", import.meta.url)),
  markdownUrl: fileURLToPath(new URL("./markdown/vite.config.ts", import.meta.url)),
  codeViewsUrl: fileURLToPath(new URL("./code-views/vite.config.ts", import.meta.url)),
  layoutUrl: fileURLToPath(new URL("./layout/vite.config.ts", import.meta.url)),
  sessionPageUrl: fileURLToPath(new URL("./session-page/vite.config.ts", import.meta.url)),
  modelPopoverUrl: fileURLToPath(new URL("./model-popover/vite.config.ts", import.meta.url)),
  scrollingUrl: fileURLToPath(new URL("./scrolling/vite.config.ts", import.meta.url)),
  commandsUrl: fileURLToPath(new URL("./commands/vite.config.ts", import.meta.url)),
  terminalUrl: fileURLToPath(new URL("./terminal/vite.config.ts", import.meta.url)),
  promptUrl: fileURLToPath(new URL("./prompt/vite.config.ts", import.meta.url)),
  navigationUrl: fileURLToPath(new URL("./navigation/vite.config.ts", import.meta.url)),
  connectProviderUrl: fileURLToPath(new URL("./connect-provider/vite.config.ts", import.meta.url)),
  appFrameUrl: fileURLToPath(new URL("./app-frame/vite.config.ts", import.meta.url)),
  sessionStylesUrl: fileURLToPath(new URL("./session-styles/vite.config.ts", import.meta.url)),
}

declare module "vitest" {
  export interface ProvidedContext {
    /** Address of the kit's fixture page. */
    kitUrl: string
    /** Address of the Markdown view's fixture page. */
    markdownUrl: string
    /** Address of the code views' fixture page. */
    codeViewsUrl: string
    /** Address of the Layout context's fixture page. */
    layoutUrl: string
    /** Address of the session page's fixture page. */
    sessionPageUrl: string
    /** Address of the model selector popover's fixture page. */
    modelPopoverUrl: string
    /** Address of the follow-the-bottom fixture page. */
    scrollingUrl: string
    /** Address of the Command context's fixture page (palette, shortcuts, release notes). */
    commandsUrl: string
    /** Address of the terminal panel's fixture page (it needs a stand-in's address in its query). */
    terminalUrl: string
    /** Address of the prompt editor's fixture page (the session page over a fake server). */
    promptUrl: string
    /** Address of the long-session fixture page (turn window, hash, jump to bottom). */
    navigationUrl: string
    /** Address of the provider connect dialog's fixture page. */
    connectProviderUrl: string
    /** Address of the app shell's fixture page (title bar and sidebar). */
    appFrameUrl: string
    /** Address of the session views' style fixture page (turns, tools, selectable regions). */
    sessionStylesUrl: string
  }
}

/** Builds the fixture pages and serves each on the loopback address for the browser specs. */
export default async function setup(project: TestProject) {
  const servers = await Promise.all(
    Object.entries(fixtures).map(async ([name, configFile]) => {
      await build({ configFile, logLevel: "warn" })
      const server = await preview({
        configFile,
        logLevel: "warn",
        preview: { host: "127.0.0.1", port: 0, strictPort: false, open: false },
      })
      const url = server.resolvedUrls?.local[0]
      if (!url) throw new Error(`The fixture server of ${name} reported no address`)
      project.provide(name as keyof typeof fixtures, url)
      return server
    }),
  )
  return async () => {
    await Promise.all(servers.map((server) => server.close()))
  }
}
