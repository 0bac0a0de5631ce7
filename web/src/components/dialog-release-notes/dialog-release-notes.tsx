// The paged "what's new" dialog shown once after an update. Its texts are fixed English.

import { Button } from "@larkspan/ui/button"
import { Dialog, useDialog } from "@larkspan/ui/dialog"
import { createEffect, createSignal, For, Match, on, onCleanup, onMount, Show, Switch } from "solid-js"
import type { Highlight } from "../../context/highlights-feed"
import { useSettings } from "../../context/settings"

export interface DialogReleaseNotesProps {
  /** Not empty. */
  highlights: Highlight[]
}

export function DialogReleaseNotes(props: DialogReleaseNotesProps) {
  const dialog = useDialog()
  const settings = useSettings()
  const [index, setIndex] = createSignal(0)
  let anchor: HTMLDivElement | undefined

  const count = () => props.highlights.length
  const page = () => props.highlights[Math.min(index(), count() - 1)] as Highlight
  const last = () => index() >= count() - 1

  // The arrow keys work at once: the focus sits on an invisible element after every page change.
  createEffect(on(index, () => queueMicrotask(() => anchor?.focus())))
  onMount(() => anchor?.focus())

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Escape") {
      event.preventDefault()
      dialog.close()
      return
    }
    if (count() < 2) return
    if (event.key === "ArrowLeft") {
      event.preventDefault()
      setIndex((current) => Math.max(0, current - 1))
    } else if (event.key === "ArrowRight") {
      event.preventDefault()
      setIndex((current) => Math.min(count() - 1, current + 1))
    }
  }
  document.addEventListener("keydown", onKeyDown)
  onCleanup(() => document.removeEventListener("keydown", onKeyDown))

  const neverAgain = () => {
    settings.general.setReleaseNotes(false)
    dialog.close()
  }

  return (
    <Dialog size="large" fit style={{ transform: "translateY(-5rem)" }}>
      <div
        data-component="dialog-release-notes"
        class="relative"
        style={{ width: "min(720px, calc(100vw - 40px))", height: "min(400px, calc(100vh - 40px))" }}
      >
        <div ref={anchor} tabIndex={-1} data-slot="release-notes-focus" class="sr-only" aria-hidden="true" />
        <div data-slot="release-notes-page" data-index={index()} class="flex h-full min-h-0 gap-6 p-6">
          <div class="flex min-w-0 flex-1 flex-col gap-3">
            <h2 data-slot="release-notes-title" class="text-lg font-medium">
              {page().title}
            </h2>
            <p data-slot="release-notes-description" class="text-sm text-(--text-weak)">
              {page().description}
            </p>
            <div class="mt-auto flex flex-col items-start gap-2">
              <Show
                when={last()}
                fallback={
                  <Button variant="secondary" size="large" onClick={() => setIndex((current) => current + 1)}>
                    Next
                  </Button>
                }
              >
                <Button variant="primary" size="large" onClick={() => dialog.close()}>
                  Get started
                </Button>
              </Show>
              <Button variant="ghost" size="small" onClick={neverAgain}>
                Don't show these in the future
              </Button>
              <Show when={count() > 1}>
                <div data-slot="release-notes-markers" class="flex gap-1">
                  <For each={props.highlights}>
                    {(_, at) => (
                      <button
                        type="button"
                        data-slot="release-notes-marker"
                        data-current={at() === index() ? "" : undefined}
                        aria-label={`${at() + 1}`}
                        class="h-1.5 rounded-full"
                        classList={{
                          "w-6 bg-(--text-strong)": at() === index(),
                          "w-2 bg-(--text-weaker)": at() !== index(),
                        }}
                        onClick={() => setIndex(at())}
                      />
                    )}
                  </For>
                </div>
              </Show>
            </div>
          </div>
          <Show when={page().media}>
            {(media) => (
              <div data-slot="release-notes-media" class="flex min-w-0 flex-1 items-center justify-center">
                <Switch>
                  <Match when={media().type === "image"}>
                    <img
                      src={media().src}
                      alt={media().alt || page().title || "Release preview"}
                      class="max-h-full max-w-full rounded-md"
                    />
                  </Match>
                  <Match when={media().type === "video"}>
                    <video src={media().src} autoplay loop muted playsinline class="max-h-full max-w-full rounded-md" />
                  </Match>
                </Switch>
              </div>
            )}
          </Show>
        </div>
      </div>
    </Dialog>
  )
}
