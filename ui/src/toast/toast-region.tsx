import { Toast as Kobalte } from "@kobalte/core/toast"
import type { ComponentProps } from "solid-js"

/** How long a toast stays, unless it sets its own duration or is persistent. */
export const TOAST_DURATION_MS = 5000
/** How many toasts are on screen at once; newer ones wait. */
export const TOAST_LIMIT = 3

/**
 * Where toasts appear; the application mounts one. Timers pause while the pointer is over
 * the list, while focus is inside it and while the window is not focused; Alt+T moves focus
 * here; a swipe to the right by more than 50 px dismisses a toast.
 */
export function ToastRegion(props: Omit<ComponentProps<"div">, "children">) {
  return (
    <Kobalte.Region
      data-component="toast-region"
      duration={TOAST_DURATION_MS}
      limit={TOAST_LIMIT}
      swipeDirection="right"
      swipeThreshold={50}
      pauseOnInteraction
      pauseOnPageIdle
      {...props}
    >
      <Kobalte.List data-slot="toast-list" />
    </Kobalte.Region>
  )
}
