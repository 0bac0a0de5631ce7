import { useI18n } from "@larkspan/ui/context/i18n"
import { useDialog } from "@larkspan/ui/dialog"
import { IconButton } from "@larkspan/ui/icon-button"

/** An attached image at full size, shown in the dialog stack. */
export function ImagePreview(props: { src: string; alt?: string }) {
  const i18n = useI18n()
  const dialog = useDialog()
  return (
    <div data-component="image-preview" class="flex max-h-[85vh] max-w-[85vw] flex-col">
      <div data-slot="image-preview-container" class="flex min-h-0 flex-col">
        <div data-slot="image-preview-content" class="flex min-h-0 flex-col">
          <div data-slot="image-preview-header" class="flex justify-end p-1">
            <IconButton
              data-slot="image-preview-close"
              icon="close"
              variant="ghost"
              aria-label={i18n.t("ui.common.close")}
              onClick={() => dialog.close()}
            />
          </div>
          <div data-slot="image-preview-body" class="flex min-h-0 items-center justify-center p-2">
            <img
              data-slot="image-preview-image"
              class="max-h-[75vh] max-w-full object-contain"
              src={props.src}
              alt={props.alt || i18n.t("ui.imagePreview.alt")}
            />
          </div>
        </div>
      </div>
    </div>
  )
}
