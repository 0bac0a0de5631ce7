// The menu beside a server row: edit, set or remove the default, delete.

import { DropdownMenu } from "@larkspan/ui/dropdown-menu"
import { IconButton } from "@larkspan/ui/icon-button"
import { Show } from "solid-js"
import { useLanguage } from "../../context/language"

export interface ServerRowMenuProps {
  isDefault: boolean
  onEdit: () => void
  onSetDefault: () => void
  onRemoveDefault: () => void
  onDelete: () => void
}

export function ServerRowMenu(props: ServerRowMenuProps) {
  const language = useLanguage()
  return (
    <DropdownMenu>
      <DropdownMenu.Trigger as={IconButton} icon="chevron-down" variant="ghost" data-slot="server-row-menu" />
      <DropdownMenu.Portal>
        <DropdownMenu.Content>
          <DropdownMenu.Item onSelect={() => props.onEdit()}>
            <DropdownMenu.ItemLabel>{language.t("dialog.server.menu.edit")}</DropdownMenu.ItemLabel>
          </DropdownMenu.Item>
          <Show
            when={props.isDefault}
            fallback={
              <DropdownMenu.Item onSelect={() => props.onSetDefault()}>
                <DropdownMenu.ItemLabel>{language.t("dialog.server.menu.default")}</DropdownMenu.ItemLabel>
              </DropdownMenu.Item>
            }
          >
            <DropdownMenu.Item onSelect={() => props.onRemoveDefault()}>
              <DropdownMenu.ItemLabel>{language.t("dialog.server.menu.defaultRemove")}</DropdownMenu.ItemLabel>
            </DropdownMenu.Item>
          </Show>
          <DropdownMenu.Separator />
          <DropdownMenu.Item onSelect={() => props.onDelete()}>
            <DropdownMenu.ItemLabel>{language.t("dialog.server.menu.delete")}</DropdownMenu.ItemLabel>
          </DropdownMenu.Item>
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu>
  )
}
