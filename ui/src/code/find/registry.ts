// The page's find hosts and the one keyboard listener that opens and steps their find bars.

export interface FindHost {
  element: () => HTMLElement | undefined
  isOpen: () => boolean
  next: (delta: number) => void
  open: () => void
  close: () => void
}

const hosts: FindHost[] = []
let active: FindHost | undefined
let openHost: FindHost | undefined
let installed = false

export function registerFindHost(host: FindHost): () => void {
  hosts.push(host)
  installFindShortcuts()
  return () => {
    const at = hosts.indexOf(host)
    if (at !== -1) hosts.splice(at, 1)
    if (active === host) active = undefined
    if (openHost === host) openHost = undefined
  }
}

export function setActiveHost(host: FindHost) {
  active = host
}

/** Makes `host` the page's one open host, closing any other. */
export function claimOpen(host: FindHost) {
  if (openHost && openHost !== host) openHost.close()
  openHost = host
  active = host
}

export function releaseOpen(host: FindHost) {
  if (openHost === host) openHost = undefined
}

export function currentOpenHost(): FindHost | undefined {
  return openHost
}

function containing(node: Node | null): FindHost | undefined {
  if (!node) return undefined
  return hosts.find((host) => {
    const element = host.element()
    return element !== undefined && element.contains(node)
  })
}

/** The view a find shortcut is for: the one holding the focus, else the event's target, else the active one, else the first. */
export function hostForNode(focused: Node | null, target: Node | null): FindHost | undefined {
  return containing(focused) ?? containing(target) ?? (active && hosts.includes(active) ? active : undefined) ?? hosts[0]
}

function handleKeyDown(event: KeyboardEvent) {
  if (event.defaultPrevented || !(event.ctrlKey || event.metaKey)) return
  const key = event.key.toLowerCase()
  if (key === "g") {
    if (!openHost) return
    event.preventDefault()
    event.stopPropagation()
    openHost.next(event.shiftKey ? -1 : 1)
    return
  }
  if (key !== "f") return
  if (openHost) {
    event.preventDefault()
    event.stopPropagation()
    openHost.open()
    return
  }
  const target = event.target instanceof Node ? event.target : null
  const host = hostForNode(document.activeElement, target)
  if (!host) return
  event.preventDefault()
  event.stopPropagation()
  host.open()
}

/** Installs the capture-phase listener once per page; it stays for the page's life. */
export function installFindShortcuts() {
  if (installed || typeof window === "undefined") return
  installed = true
  window.addEventListener("keydown", handleKeyDown, true)
}

/** For tests: forgets every host. */
export function resetFindHosts() {
  hosts.length = 0
  active = undefined
  openHost = undefined
}
