// Runs every test suite in turn and sums their results into one closing line.
import { spawnSync } from "node:child_process"
import { existsSync, mkdirSync, readFileSync } from "node:fs"
import { join } from "node:path"

const buildDir = process.env.LARKSPAN_BUILD_DIR ?? "build"
// The stand-in server, for the browser tests that talk to a real server and for its client tests.
const standin = join(process.cwd(), buildDir, "bin/larkspan-cli")
const reports = join(buildDir, "reports")
mkdirSync(reports, { recursive: true })
const needsDisplay = !process.env.DISPLAY
const only = process.argv.slice(2)

function run(command, args, env = {}) {
  const result = spawnSync(command, args, { stdio: "inherit", env: { ...process.env, ...env } })
  return result.status ?? 1
}

function vitestSuite(name, config, env = {}, display = false) {
  return () => {
    const out = join(reports, `${name}.json`)
    const args = ["vitest", "run", ...(config ? ["-c", config] : []), "--reporter=default", "--reporter=json", `--outputFile.json=${out}`]
    const status = display && needsDisplay ? run("xvfb-run", ["-a", "npx", ...args], env) : run("npx", args, env)
    if (!existsSync(out)) return { passed: 0, failed: 1 }
    const json = JSON.parse(readFileSync(out, "utf8"))
    const failed = json.numFailedTests + (status !== 0 && json.numFailedTests === 0 ? 1 : 0)
    return { passed: json.numPassedTests, failed }
  }
}

function singleCheck(command, args) {
  return () => (run(command, args) === 0 ? { passed: 1, failed: 0 } : { passed: 0, failed: 1 })
}

const suites = [
  [
    "shell units (ctest)",
    () => {
      const result = spawnSync("ctest", ["--test-dir", buildDir, "-j", "8", "--timeout", "120", "--output-on-failure"], { encoding: "utf8" })
      process.stdout.write(result.stdout ?? "")
      process.stderr.write(result.stderr ?? "")
      const match = /tests passed, (\d+) tests failed out of (\d+)/.exec(result.stdout ?? "")
      if (!match) return { passed: 0, failed: 1 }
      const failed = Number(match[1])
      return { passed: Number(match[2]) - failed, failed: failed + (result.status !== 0 && failed === 0 ? 1 : 0) }
    },
  ],
  ["front-end type check", singleCheck("npx", ["tsc", "--noEmit", "-p", "."])],
  ["front-end units", vitestSuite("unit", null)],
  [
    "browser tests",
    existsSync("vitest.browser.config.ts") ? vitestSuite("browser", "vitest.browser.config.ts", { LARKSPAN_CLI_BIN: standin }) : null,
  ],
  [
    "stand-in server client",
    existsSync("vitest.sidecar.config.ts") ? vitestSuite("sidecar", "vitest.sidecar.config.ts", { LARKSPAN_CLI_BIN: standin }) : null,
  ],
  ["end to end", vitestSuite("e2e", "vitest.e2e.config.ts", { LARKSPAN_BIN_DIR: join(process.cwd(), buildDir, "bin") }, true)],
  ["windows sources (mingw)", singleCheck("bash", ["scripts/check-windows.sh"])],
]

let passed = 0
let failed = 0
const lines = []
for (const [name, suite] of suites) {
  if (!suite || (only.length && !only.some((o) => name.includes(o)))) continue
  console.log(`\n\u001b[1m==> ${name}\u001b[0m`)
  const result = suite()
  passed += result.passed
  failed += result.failed
  lines.push(`${name}: ${result.passed} passed, ${result.failed} failed`)
}
console.log("\n" + lines.join("\n"))
console.log(`${passed} passed, ${failed} failed`)
process.exit(failed === 0 ? 0 : 1)
