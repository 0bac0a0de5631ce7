// `Terminal`: the view of one tab. It loads the emulator, restores the saved screen, connects
// to the PTY's socket (trimming the replay the saved tail already holds, and acknowledging parsed
// output to a server that offers flow control), and saves the screen again when it goes away and
// whenever output pauses.

import { resolveThemeVariant, useTheme } from "@larkspan/ui/theme"
import { showToast } from "@larkspan/ui/toast"
import { createEffect, createMemo, getOwner, onCleanup, onMount, runWithOwner } from "solid-js"
import { useLanguage } from "../../context/language"
import { monoFontFamily } from "../../context/mono-font"
import { usePlatform } from "../../context/platform"
import { useSDK } from "../../context/sdk"
import { useServer } from "../../context/server"
import { useSettings } from "../../context/settings"
import type { RecordUpdate, TerminalRecord } from "../../context/terminal"
import { opaqueHex, terminalColors } from "./colors"
import { copyText } from "../clipboard/copy-text"
import { type Emulator, loadEmulator } from "./emulator"
import { createAcknowledger, parseFlowOffer } from "./flow-control"
import { terminalKeyAction } from "./keys"
import { createOutputPacer } from "./output-pacer"
import { createReplayTrimmer } from "./replay-trim"
import { ptySocketUrl } from "./socket-url"

/** How long output must pause before the screen is saved without the view going away. */
const SAVE_AFTER_QUIET_MS = 1_000

export interface TerminalViewProps {
  pty: TerminalRecord
  /** Receives the saved screen when the view goes away or output pauses (the Terminal context's `update`). */
  onSave: (record: RecordUpdate) => void
  /** The connection failed: the tab's PTY should be replaced. Called at most once. */
  onConnectionError: (id: string) => void
  /** The user's keybind of `terminal.toggle`, kept from the terminal for the application. */
  toggleKeybind?: string
  class?: string
}

const SCROLLBACK = 10_000

/** Whether a link click should open the link: the primary button with Shift, Ctrl or Meta, without Alt. */
export function opensLink(event: MouseEvent): boolean {
  return event.button === 0 && (event.shiftKey || event.ctrlKey || event.metaKey) && !event.altKey
}

export function Terminal(props: TerminalViewProps) {
  const platform = usePlatform()
  const sdk = useSDK()
  const server = useServer()
  const settings = useSettings()
  const theme = useTheme()
  const language = useLanguage()
  let container!: HTMLDivElement

  // Theme tokens may refer to other custom properties; the emulator needs plain colours, so
  // each is resolved by the document's own styles.
  const resolve = (value: string | undefined, under?: string): string | undefined => {
    if (!value || typeof document === "undefined") return undefined
    const probe = document.createElement("span")
    probe.style.display = "none"
    probe.style.color = value
    document.body.appendChild(probe)
    const computed = probe.style.color ? getComputedStyle(probe).color : ""
    probe.remove()
    return opaqueHex(computed, under)
  }
  const colors = createMemo(() => {
    const mode = theme.mode()
    const active = theme.themes()[theme.themeId()]
    const variant = active?.[mode]
    if (!variant?.seeds) return terminalColors(mode)
    const tokens = resolveThemeVariant(variant, mode === "dark")
    const background = resolve(tokens.get("background-stronger"))
    const foreground = resolve(tokens.get("text-stronger") ?? tokens.get("text-strong"), background)
    const resolved = new Map<string, string>()
    if (background) resolved.set("background-stronger", background)
    if (foreground) resolved.set("text-stronger", foreground)
    return terminalColors(mode, resolved)
  })

  onMount(() => {
    const owner = getOwner()
    const id = props.pty.id
    const record = { ...props.pty }
    const trimmer = createReplayTrimmer(record.tail)
    const teardown: (() => void)[] = []
    let disposed = false
    let failed = false
    let emulator: Emulator | undefined
    let serialize: (() => string) | undefined
    // Writes are parsed later: until the saved screen is on the emulator, it is what stays saved.
    let restoring = Boolean(record.buffer)

    const fail = () => {
      if (failed || disposed) return
      failed = true
      save()
      props.onConnectionError(id)
    }

    function save() {
      if (!emulator) return
      let buffer = ""
      try {
        buffer = restoring ? (record.buffer ?? "") : (serialize?.() ?? "")
      } catch {
        buffer = ""
      }
      // The title and number stay as the store has them now (a rename may have come since mount).
      props.onSave({
        id,
        buffer,
        tail: trimmer.tail(),
        rows: emulator.rows,
        cols: emulator.cols,
        scrollY: emulator.buffer.active.viewportY,
      })
    }

    onCleanup(() => {
      if (!failed) save()
      disposed = true
      for (const undo of teardown.reverse()) {
        try {
          undo()
        } catch {
          // Each piece is released whatever the others do.
        }
      }
    })

    const setup = async () => {
      const modules = await loadEmulator()
      if (disposed) return

      const socket = new WebSocket(
        ptySocketUrl({
          server: sdk.url,
          ptyID: id,
          directory: sdk.directory,
          password: window.__FERNCAST__?.serverPassword,
          ownServer: server.sidecarUrl(),
        }),
      )
      // Binary messages arrive whole, so that a flow control offer is read at once.
      socket.binaryType = "arraybuffer"
      teardown.push(() => {
        if (socket.readyState === WebSocket.CONNECTING || socket.readyState === WebSocket.OPEN) socket.close(1000)
      })

      const term = new modules.Terminal({
        cursorBlink: false,
        cursorStyle: "bar",
        fontSize: 14,
        fontFamily: monoFontFamily(settings.appearance.font()),
        allowTransparency: true,
        convertEol: true,
        scrollback: SCROLLBACK,
        theme: colors(),
      })
      emulator = term
      teardown.push(() => {
        emulator = undefined
        term.dispose()
      })
      const fit = new modules.FitAddon()
      const serializer = new modules.SerializeAddon()
      term.loadAddon(fit)
      term.loadAddon(serializer)
      serialize = () => serializer.serialize({ scrollback: SCROLLBACK })
      term.loadAddon(
        new modules.WebLinksAddon((event, uri) => {
          if (!opensLink(event)) return
          event.preventDefault()
          event.stopPropagation()
          platform.openLink(uri)
        }),
      )
      term.open(container)
      const refit = () => {
        try {
          fit.fit()
        } catch {
          // A hidden container has no size to fit.
        }
      }
      refit()
      const observer = new ResizeObserver(() => refit())
      observer.observe(container)
      teardown.push(() => observer.disconnect())
      window.addEventListener("resize", refit)
      teardown.push(() => window.removeEventListener("resize", refit))

      if (record.buffer)
        term.write(record.buffer, () => {
          restoring = false
          term.scrollToLine(record.scrollY ?? 0)
        })
      term.focus()
      setTimeout(() => {
        if (!disposed) term.textarea?.focus()
      }, 0)

      // The cursor blinks only while the emulator's input has focus.
      const textarea = term.textarea
      const blinkOn = () => (term.options.cursorBlink = true)
      const blinkOff = () => (term.options.cursorBlink = false)
      textarea?.addEventListener("focus", blinkOn)
      textarea?.addEventListener("blur", blinkOff)
      teardown.push(() => {
        textarea?.removeEventListener("focus", blinkOn)
        textarea?.removeEventListener("blur", blinkOff)
      })

      term.attachCustomKeyEventHandler((event) => {
        if (event.type !== "keydown") return true
        const action = terminalKeyAction(event, props.toggleKeybind)
        if (action === "application") return false
        if (action === "copy" || (action === "copy-if-selected" && term.hasSelection())) {
          void copyText(term.getSelection())
          event.preventDefault()
          return false
        }
        return true
      })

      const sendSize = (size: { cols: number; rows: number }) => {
        if (socket.readyState !== WebSocket.OPEN) return
        sdk.client.pty.update({ ptyID: id, size: { cols: size.cols, rows: size.rows } }).catch(() => {})
      }
      const flow = createAcknowledger((message) => {
        if (socket.readyState === WebSocket.OPEN) socket.send(message)
      })
      const output = createOutputPacer((text, parsed) => term.write(text, parsed), {
        parsed: (count, busyMs) => flow.done(count, busyMs),
      })
      teardown.push(() => output.dispose())
      const inputs = term.onData((data) => {
        trimmer.input()
        if (socket.readyState === WebSocket.OPEN) socket.send(data)
      })
      const resizes = term.onResize(sendSize)
      teardown.push(() => {
        inputs.dispose()
        resizes.dispose()
      })

      socket.addEventListener("open", () => {
        if (disposed) return
        trimmer.opened(performance.now())
        sendSize({ cols: term.cols, rows: term.rows })
      })
      // The screen is also saved once output has been quiet for a moment: a window that is
      // closed or killed never unmounts the view, and the screen would be lost with it. One timer
      // at a time, moved on when it finds output came since: a flood brings thousands of messages.
      let settle: ReturnType<typeof setTimeout> | undefined
      let lastOutput = 0
      const settleAfter = (delay: number) => {
        settle = setTimeout(() => {
          const quiet = performance.now() - lastOutput
          if (quiet < SAVE_AFTER_QUIET_MS) return settleAfter(SAVE_AFTER_QUIET_MS - quiet)
          settle = undefined
          if (!disposed && !failed) save()
        }, delay)
      }
      teardown.push(() => clearTimeout(settle))
      socket.addEventListener("message", (event) => {
        if (disposed) return
        if (typeof event.data !== "string") {
          const offer = parseFlowOffer(event.data)
          if (offer) flow.start(offer)
          return
        }
        if (event.data === "") return
        lastOutput = performance.now()
        const text = trimmer.next(event.data, lastOutput)
        // What the saved screen already shows is done with at once.
        if (text.length < event.data.length) flow.done(event.data.length - text.length)
        if (text) output.push(text)
        if (settle === undefined) settleAfter(SAVE_AFTER_QUIET_MS)
      })
      socket.addEventListener("error", () => {
        if (disposed || failed) return
        // The event is not printed: its target's address may carry the server's password.
        console.error("WebSocket error:")
        fail()
      })
      socket.addEventListener("close", (event) => {
        if (disposed || event.code === 1000) return
        if (!failed) console.error(`WebSocket closed abnormally: ${event.code}`)
        fail()
      })

      runWithOwner(owner, () => {
        createEffect(() => {
          term.options.theme = colors()
        })
        createEffect(() => {
          term.options.fontFamily = monoFontFamily(settings.appearance.font())
          refit()
        })
      })
    }

    setup().catch((error: unknown) => {
      if (disposed) return
      showToast({
        variant: "error",
        title: language.t("terminal.connectionLost.title"),
        description:
          error instanceof Error && error.message ? error.message : language.t("terminal.connectionLost.description"),
      })
      fail()
    })
  })

  const focusOnPress = () => {
    const active = document.activeElement
    if (active instanceof HTMLElement && !container.contains(active)) active.blur()
    const textarea = container.querySelector("textarea")
    textarea?.focus()
  }

  return (
    <div
      ref={container}
      data-component="terminal"
      class={props.class}
      style={{ "background-color": colors().background }}
      onPointerDown={focusOnPress}
    />
  )
}
