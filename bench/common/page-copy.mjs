// A copy of the built front end (dist/) whose asset paths are relative, so that a browser can show
// the same page from a file:// URL. Remove it with `dispose()`.
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs"
import { tmpdir } from "node:os"
import { join, resolve } from "node:path"

export function pageCopy(repoRoot) {
  const dist = resolve(repoRoot, "dist")
  if (!existsSync(join(dist, "index.html"))) throw new Error("no built front end in dist/ (npm run build)")
  const folder = mkdtempSync(join(tmpdir(), "larkspan-bench-page-"))
  cpSync(dist, folder, { recursive: true })
  const page = readFileSync(join(folder, "index.html"), "utf8").replace(/(src|href)="\/([^/])/g, '$1="./$2')
  writeFileSync(join(folder, "index.html"), page)
  return { url: `file://${folder}/index.html`, dispose: () => rmSync(folder, { recursive: true, force: true }) }
}
