/**
 * The turning warning frame around a call that waits for a permission. The styles draw it: a ring
 * cut out of the frame, with a conic gradient on the inner layer that turns behind the ring.
 */
export function PermissionFrame() {
  return (
    <span data-slot="tool-permission-frame" aria-hidden="true">
      <span data-slot="tool-permission-frame-turn" />
    </span>
  )
}
