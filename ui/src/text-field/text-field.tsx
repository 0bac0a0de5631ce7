import { TextField as Kobalte } from "@kobalte/core/text-field"
import { type ComponentProps, type JSX, Show, splitProps } from "solid-js"
import { useI18n } from "../context/i18n"
import { IconButton } from "../icon-button"
import { Tooltip } from "../tooltip"
import { createCopy } from "./use-copy"

export interface TextFieldProps
  extends Omit<ComponentProps<"input">, "value" | "defaultValue" | "onChange" | "onInput" | "onKeyDown" | "children"> {
  name?: string
  defaultValue?: string
  value?: string
  onChange?: (value: string) => void
  onKeyDown?: JSX.EventHandler<HTMLInputElement | HTMLTextAreaElement, KeyboardEvent>
  validationState?: "valid" | "invalid"
  required?: boolean
  disabled?: boolean
  readOnly?: boolean
  label?: JSX.Element
  /** Keep the label for assistive technology only. */
  hideLabel?: boolean
  description?: JSX.Element
  error?: JSX.Element
  variant?: "normal" | "ghost"
  /** A text area that grows with its content instead of a one-line input. */
  multiline?: boolean
  /** Clicking the field or its copy button copies its value. */
  copyable?: boolean
  copyKind?: "text" | "link"
  class?: string
  classList?: Record<string, boolean | undefined>
}

export function TextField(props: TextFieldProps) {
  const [root, local, input] = splitProps(
    props,
    ["name", "defaultValue", "value", "onChange", "required", "disabled", "readOnly", "class", "classList"],
    [
      "label",
      "hideLabel",
      "description",
      "error",
      "validationState",
      "variant",
      "multiline",
      "copyable",
      "copyKind",
      "onKeyDown",
    ],
  )
  const i18n = useI18n()
  const clipboard = createCopy()

  const copyIcon = () => (clipboard.copied() ? "check" : local.copyKind === "link" ? "link" : "copy")
  const copyLabel = () =>
    clipboard.copied()
      ? i18n.t("ui.textField.copied")
      : local.copyKind === "link"
        ? i18n.t("ui.textField.copyLink")
        : i18n.t("ui.textField.copyToClipboard")
  const copyValue = () => void clipboard.copy(root.value ?? root.defaultValue ?? "")

  return (
    <Kobalte
      data-component="input"
      data-variant={local.variant ?? "normal"}
      validationState={local.validationState ?? (local.error ? "invalid" : undefined)}
      {...root}
    >
      <Show when={local.label}>
        <Kobalte.Label data-slot="input-label" data-hidden={local.hideLabel ? "" : undefined}>
          {local.label}
        </Kobalte.Label>
      </Show>
      <div data-slot="input-wrapper" onClick={local.copyable ? copyValue : undefined}>
        <Show
          when={local.multiline}
          fallback={<Kobalte.Input data-slot="input-input" onKeyDown={local.onKeyDown} {...input} />}
        >
          <Kobalte.TextArea
            data-slot="input-input"
            autoResize
            onKeyDown={local.onKeyDown}
            {...(input as Omit<ComponentProps<"textarea">, "onInput">)}
          />
        </Show>
        <Show when={local.copyable}>
          <Tooltip value={copyLabel()} placement="top" openDelay={0} forceOpen={clipboard.copied()}>
            <IconButton
              data-slot="input-copy-button"
              icon={copyIcon()}
              variant="ghost"
              tabIndex={-1}
              aria-label={copyLabel()}
            />
          </Tooltip>
        </Show>
      </div>
      <Show when={local.description}>
        <Kobalte.Description data-slot="input-description">{local.description}</Kobalte.Description>
      </Show>
      <Kobalte.ErrorMessage data-slot="input-error">{local.error}</Kobalte.ErrorMessage>
    </Kobalte>
  )
}
