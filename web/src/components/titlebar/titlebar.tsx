// `Titlebar`: the 40 px strip under the system's own title bar. It drags and maximises the
// window, toggles the sidebar, keeps this window's back and forward history, and offers three
// slots that pages fill by id.

import { IconButton } from "@larkspan/ui/icon-button"
import { useTheme } from "@larkspan/ui/theme"
import { Tooltip, TooltipKeybind } from "@larkspan/ui/tooltip"
import { useLocation, useNavigate } from "@solidjs/router"
import { createEffect, createSignal, on, Show } from "solid-js"
import { useCommand } from "../../context/command"
import { useLanguage } from "../../context/language"
import { useLayout } from "../../context/layout"
import { usePlatform } from "../../context/platform"
import { WINDOW_CONTROLS_MARKER } from "../../desktop/markers"
import { applyPath, backPath, emptyHistory, forwardPath, type NavigationHistory } from "./history"
import { isInteractive, windowChrome } from "./window-chrome"

/** How far a pressed pointer moves before the window follows it. */
const DRAG_THRESHOLD_PX = 3

export const TITLEBAR_SLOTS = {
  left: "ferncast-titlebar-left",
  center: "ferncast-titlebar-center",
  right: "ferncast-titlebar-right",
} as const

export function Titlebar(props: { wide: boolean }) {
  const layout = useLayout()
  const platform = usePlatform()
  const command = useCommand()
  const language = useLanguage()
  const theme = useTheme()
  const location = useLocation()
  const navigate = useNavigate()
  const desktop = () => platform.platform === "desktop"

  const [history, setHistory] = createSignal<NavigationHistory>(emptyHistory())
  createEffect(
    on(
      () => location.pathname + location.search + location.hash,
      (path) => setHistory((current) => applyPath(current, path)),
    ),
  )
  const go = (step: ReturnType<typeof backPath>) => {
    if (!step) return
    setHistory(step.history)
    navigate(step.path)
  }
  const goBack = () => go(backPath(history()))
  const goForward = () => go(forwardPath(history()))

  command.register("titlebar", () => [
    {
      id: "common.goBack",
      title: language.t("common.goBack"),
      category: language.t("command.category.view"),
      disabled: history().index <= 0,
      onSelect: goBack,
    },
    {
      id: "common.goForward",
      title: language.t("common.goForward"),
      category: language.t("command.category.view"),
      disabled: history().index >= history().stack.length - 1,
      onSelect: goForward,
    },
  ])

  createEffect(on(theme.colorScheme, (scheme) => desktop() && windowChrome.setScheme(scheme)))

  // A native move-drag grabs the pointer, and the window manager then keeps the second press of
  // a double click: so the drag starts only once a pressed pointer moves, and a second press
  // (detail 2) maximises or restores.
  let pressed: { x: number; y: number } | undefined
  const onMouseDown = (event: MouseEvent) => {
    pressed = undefined
    if (!desktop() || event.buttons !== 1 || isInteractive(event.target)) return
    if (event.target instanceof Element && event.target.closest(`[${WINDOW_CONTROLS_MARKER}]`)) return
    event.preventDefault()
    if (event.detail === 2) windowChrome.toggleMaximize()
    else if (event.detail === 1) pressed = { x: event.clientX, y: event.clientY }
  }
  const onMouseMove = (event: MouseEvent) => {
    if (!pressed) return
    if (event.buttons !== 1) return void (pressed = undefined)
    if (Math.abs(event.clientX - pressed.x) + Math.abs(event.clientY - pressed.y) < DRAG_THRESHOLD_PX) return
    pressed = undefined
    windowChrome.startDragging()
  }

  const [hoverToggle, setHoverToggle] = createSignal(false)
  const [pressToggle, setPressToggle] = createSignal(false)
  const toggleIcon = () => {
    const opened = layout.sidebar.opened()
    if (pressToggle()) return opened ? "layout-left" : "layout-left-full"
    if (hoverToggle()) return "layout-left-partial"
    return opened ? "layout-left-full" : "layout-left"
  }

  return (
    <header
      data-component="titlebar"
      data-os={platform.os}
      class="grid h-10 min-h-10 shrink-0 select-none grid-cols-[auto_minmax(0,1fr)_auto] items-center bg-(--background-base)"
      onMouseDown={onMouseDown}
      onMouseMove={onMouseMove}
      onMouseUp={() => (pressed = undefined)}
    >
      <div data-slot="titlebar-start" class="flex min-w-0 items-center gap-1 pl-2">
        <Show when={platform.os === "macos"}>
          <div data-slot="titlebar-traffic-lights" style={{ width: `${72 / (platform.webviewZoom || 1)}px` }} />
        </Show>
        <Show
          when={props.wide}
          fallback={
            <IconButton
              icon="menu"
              variant="ghost"
              data-action="mobile-sidebar-toggle"
              aria-label={language.t("sidebar.menu.toggle")}
              onClick={() => layout.mobileSidebar.toggle()}
            />
          }
        >
          <TooltipKeybind title={language.t("command.sidebar.toggle")} keybind={command.keybind("sidebar.toggle")} placement="bottom">
            <IconButton
              icon={toggleIcon()}
              variant="ghost"
              data-action="sidebar-toggle"
              aria-label={language.t("command.sidebar.toggle")}
              aria-expanded={layout.sidebar.opened()}
              onMouseEnter={() => setHoverToggle(true)}
              onMouseLeave={() => {
                setHoverToggle(false)
                setPressToggle(false)
              }}
              onPointerDown={() => setPressToggle(true)}
              onPointerUp={() => setPressToggle(false)}
              onClick={() => layout.sidebar.toggle()}
            />
          </TooltipKeybind>
          <Tooltip value={language.t("common.goBack")} openDelay={2000} placement="bottom">
            <IconButton
              icon="arrow-left"
              variant="ghost"
              data-action="history-back"
              aria-label={language.t("common.goBack")}
              disabled={history().index <= 0}
              onClick={goBack}
            />
          </Tooltip>
          <Tooltip value={language.t("common.goForward")} openDelay={2000} placement="bottom">
            <IconButton
              icon="arrow-right"
              variant="ghost"
              data-action="history-forward"
              aria-label={language.t("common.goForward")}
              disabled={history().index >= history().stack.length - 1}
              onClick={goForward}
            />
          </Tooltip>
        </Show>
        <div id={TITLEBAR_SLOTS.left} data-slot="titlebar-left" class="flex min-w-0 items-center" />
      </div>
      <div id={TITLEBAR_SLOTS.center} data-slot="titlebar-center" class="flex min-w-0 items-center justify-center" />
      <div data-slot="titlebar-end" class="flex min-w-0 items-center gap-1">
        <div id={TITLEBAR_SLOTS.right} data-slot="titlebar-right" class="flex min-w-0 items-center" />
        <Show when={platform.os === "windows"} fallback={<div class="w-2" />}>
          <div class="w-6" />
          <div {...{ [WINDOW_CONTROLS_MARKER]: "" }} data-slot="titlebar-window-controls" class="h-full" />
        </Show>
      </div>
    </header>
  )
}
