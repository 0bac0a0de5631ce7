// The splash shown while the shell starts the server: the application's mark, pulsing, on the
// page background, with the strip where the shell puts the window controls.

import { WINDOW_CONTROLS_MARKER } from "../desktop/markers"

export function AppMark() {
  return (
    <svg data-component="app-mark" viewBox="0 0 64 80" width="64" height="80" fill="currentColor" aria-hidden="true">
      <path d="M8 8h48v64H8z M20 20v40h24V20z" fill-rule="evenodd" />
    </svg>
  )
}

export function Splash() {
  return (
    <div data-component="splash" class="fixed inset-0 flex items-center justify-center bg-(--background-base)">
      <div data-slot="splash-mark" class="h-20 w-16 animate-pulse opacity-50">
        <AppMark />
      </div>
      <div data-slot="splash-controls" class="absolute top-0 right-0 h-10 w-40" {...{ [WINDOW_CONTROLS_MARKER]: "" }} />
    </div>
  )
}
