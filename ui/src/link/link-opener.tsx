import { createContext, type JSX, useContext } from "solid-js"

/** Opens an address outside the page; the application bridges its platform's opener. */
export type LinkOpener = (href: string) => void

const openInBrowser: LinkOpener = (href) => {
  window.open(href, "_blank", "noopener,noreferrer")
}

const LinkOpenerContext = createContext<LinkOpener>(openInBrowser)

export function LinkOpenerProvider(props: { open: LinkOpener; children?: JSX.Element }) {
  return <LinkOpenerContext.Provider value={props.open}>{props.children}</LinkOpenerContext.Provider>
}

export function useLinkOpener(): LinkOpener {
  return useContext(LinkOpenerContext)
}
