// The Vite set-up of a page built only for tests and benchmarks, never shipped: its own folder with
// an index.html, the kit and the application under their import names, built into build-web/.

import { join, resolve } from "node:path"
import tailwindcss from "@tailwindcss/vite"
import { mergeConfig, type UserConfig } from "vite"
import solid from "vite-plugin-solid"
import { generatedSources } from "./vite-generated"

const repo = resolve(import.meta.dirname, "..")

export interface TestPageOptions {
  /** The page's folder (its `import.meta.dirname`). */
  folder: string
  /** The output folder's name under build-web/. */
  out: string
  /** With the generated design tokens and Tailwind, as the application is styled. */
  styled?: boolean
  /** With the application's public folder (the theme preload script). */
  withPublic?: boolean
  /** Further settings, merged over these. */
  extra?: UserConfig
}

export function testPageConfig(options: TestPageOptions): UserConfig {
  const base: UserConfig = {
    root: options.folder,
    base: "./",
    publicDir: options.withPublic ? join(repo, "web/public") : false,
    plugins: options.styled ? [generatedSources(), solid(), tailwindcss()] : [solid()],
    resolve: { alias: { "@larkspan/ui": join(repo, "ui/src"), "@": join(repo, "web/src") } },
    clearScreen: false,
    logLevel: "warn",
    build: {
      outDir: join(repo, "build-web", options.out),
      emptyOutDir: true,
      target: "es2022",
      minify: false,
      sourcemap: true,
    },
  }
  return mergeConfig(base, options.extra ?? {})
}
