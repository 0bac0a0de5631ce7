import { Dialog as Kobalte } from "@kobalte/core/dialog"
import {
  type Accessor,
  createContext,
  createEffect,
  createRoot,
  createSignal,
  getOwner,
  type JSX,
  onCleanup,
  type Owner,
  useContext,
} from "solid-js"

/** How long a closing dialog stays mounted so that its exit can play. */
export const DIALOG_CLOSE_MS = 100

export type DialogRender = () => JSX.Element

/** The one dialog that the host holds. */
export interface DialogEntry {
  id: string
  node: JSX.Element
  dispose: () => void
  /** The scope the dialog was created under; a dialog opened from it keeps its contexts. */
  owner: Owner | null
  onClose?: () => void
  setClosing: (closing: boolean) => void
}

interface DialogHost {
  active: Accessor<DialogEntry | undefined>
  show: (render: DialogRender, owner: Owner | null, onClose?: () => void) => void
  close: () => void
}

export interface DialogControl {
  /** The current entry, or none. */
  active: Accessor<DialogEntry | undefined>
  /** Replaces any open dialog at once (without its `onClose`) by the rendered one. */
  show: (render: DialogRender, onClose?: () => void) => void
  /** Calls `onClose`, plays the exit and removes the dialog after 100 ms. */
  close: () => void
}

const DialogHostContext = createContext<DialogHost>()

let escapeClaims = 0

/**
 * Keeps Escape from closing the dialog until the returned release is called: a part of the
 * dialog that gives Escape its own meaning (a shortcut recorder) claims it while it listens.
 */
export function claimEscape(): () => void {
  escapeClaims += 1
  let released = false
  return () => {
    if (released) return
    released = true
    escapeClaims -= 1
  }
}

/** Holds one dialog at a time, after its children, in a "dialog-stack" element. */
export function DialogProvider(props: { children?: JSX.Element }) {
  const [active, setActive] = createSignal<DialogEntry>()
  let timer: ReturnType<typeof setTimeout> | undefined
  let closing = false

  const cancelTimer = () => {
    if (timer !== undefined) clearTimeout(timer)
    timer = undefined
  }

  function close() {
    const entry = active()
    if (!entry || closing) return
    closing = true
    entry.onClose?.()
    entry.setClosing(true)
    cancelTimer()
    timer = setTimeout(() => {
      timer = undefined
      entry.dispose()
      if (active()?.id === entry.id) setActive(undefined)
      closing = false
    }, DIALOG_CLOSE_MS)
  }

  function show(render: DialogRender, owner: Owner | null, onClose?: () => void) {
    const current = active()
    if (current) {
      current.dispose()
      setActive(undefined)
    }
    cancelTimer()
    closing = false

    const id = Math.random().toString(36).slice(2)
    const entry = createRoot((dispose) => {
      const [isClosing, setClosing] = createSignal(false)
      const node = (
        <Kobalte modal open={!isClosing()} onOpenChange={(open) => !open && close()}>
          <Kobalte.Portal>
            <Kobalte.Overlay data-component="dialog-overlay" onClick={close} />
            {render()}
          </Kobalte.Portal>
        </Kobalte>
      )
      return { id, node, dispose, owner, onClose, setClosing } satisfies DialogEntry
    }, owner ?? undefined)
    setActive(entry)
  }

  // While a dialog is open, Escape closes it before any other handler (a list, a menu) sees it.
  createEffect(() => {
    if (!active()) return
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || escapeClaims > 0) return
      event.preventDefault()
      event.stopPropagation()
      close()
    }
    window.addEventListener("keydown", onKeyDown, true)
    onCleanup(() => window.removeEventListener("keydown", onKeyDown, true))
  })

  onCleanup(() => {
    cancelTimer()
    active()?.dispose()
  })

  return (
    <DialogHostContext.Provider value={{ active, show, close }}>
      {props.children}
      <div data-component="dialog-stack">{active()?.node}</div>
    </DialogHostContext.Provider>
  )
}

/**
 * The dialog host's controls. A dialog shown from here lives under the active dialog's
 * scope, or the caller's own scope when none is open, so it keeps the contexts it needs.
 */
export function useDialog(): DialogControl {
  const host = useContext(DialogHostContext)
  const caller = getOwner()
  if (!host || !caller) throw new Error("useDialog must be used within a DialogProvider")
  return {
    active: host.active,
    show: (render, onClose) => host.show(render, host.active()?.owner ?? caller, onClose),
    close: host.close,
  }
}
