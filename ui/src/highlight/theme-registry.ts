import type { ThemeRegistration } from "shiki/core"

type ThemeLoader = () => Promise<ThemeRegistration>

// Custom code themes by name, as loaders: a highlighter asks for a theme by its name and the
// registry resolves it, so every caller shares one definition.
const loaders = new Map<string, ThemeLoader>()

/** Registers a theme loader under a name; a second registration under the same name is ignored. */
export function registerCustomTheme(name: string, loader: ThemeLoader): void {
  if (!loaders.has(name)) loaders.set(name, loader)
}

export function hasCustomTheme(name: string): boolean {
  return loaders.has(name)
}

export async function loadCustomTheme(name: string): Promise<ThemeRegistration> {
  const loader = loaders.get(name)
  if (!loader) throw new Error(`Code theme "${name}" is not registered`)
  return loader()
}
