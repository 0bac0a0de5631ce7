/** The place of a page while its code loads: empty, filling its container. */
export function Loading() {
  return <div data-component="loading" class="h-full w-full" />
}
