// The maker's web site, a build setting ("VITE_LARKSPAN_SITE"); pages of it are opened in the
// system browser.

const DEFAULT_SITE = "https://larkspan.dev"

export const SITE_URL: string = (import.meta.env.VITE_LARKSPAN_SITE as string | undefined) || DEFAULT_SITE

/** An address on the maker's site for a path such as "/desktop-feedback". */
export function siteUrl(path: string): string {
  return new URL(path, SITE_URL).toString()
}
