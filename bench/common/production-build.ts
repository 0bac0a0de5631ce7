import { build } from "vite"

// Builds a benchmark page with the framework's production build, as the application has: under
// the test runner NODE_ENV is "test", which resolves its development build.
export async function buildForProduction(configFile: string) {
  const environment = process.env.NODE_ENV
  process.env.NODE_ENV = "production"
  try {
    await build({ configFile, mode: "production", logLevel: "warn" })
  } finally {
    process.env.NODE_ENV = environment
  }
}
