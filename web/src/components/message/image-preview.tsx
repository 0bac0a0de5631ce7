import { useI18n } from "@larkspan/ui/context/i18n"
import { useDialog } from "@larkspan/ui/dialog"
import { IconButton } from "@larkspan/ui/icon-button"

/** An attached image at full size, shown in the dialog stack. */
export function ImagePreview(props: { src: string; alt?: string }) {
  const i18n = useI18n()
  const dialog = useDialog()
  return (
    <div data-component="image-preview">
      <div data-slot="image-preview-container">
        <div data-slot="image-preview-content">
          <div data-slot="image-preview-header">
            <IconButton
              data-slot="image-preview-close"
              icon="close"
              variant="ghost"
              aria-label={i18n.t("ui.common.close")}
              onClick={() => dialog.close()}
            />
          </div>
          <div data-slot="image-preview-body">
            <img
              data-slot="image-preview-image"
              src={props.src}
              alt={props.alt || i18n.t("ui.imagePreview.alt")}
            />
          </div>
        </div>
      </div>
    </div>
  )
}
