// The command line every benchmark takes: `--build-dir` (LARKSPAN_BUILD_DIR, else "build") and
// whatever options of its own it names.

import { resolve } from "node:path"
import { parseArgs } from "node:util"

export const repoRoot = resolve(import.meta.dirname, "../..")

/** The parsed values, with `buildDir` resolved against the repository. */
export function benchOptions(options = {}) {
  const { values } = parseArgs({
    options: { "build-dir": { type: "string", default: process.env.LARKSPAN_BUILD_DIR ?? "build" }, ...options },
  })
  return { ...values, buildDir: resolve(repoRoot, values["build-dir"]) }
}
