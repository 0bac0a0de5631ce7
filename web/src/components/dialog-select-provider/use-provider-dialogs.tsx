// Opens the provider connection dialogs from anywhere below the dialog host.

import { useDialog } from "@larkspan/ui/dialog"
import { DialogConnectProvider } from "../dialog-connect-provider/dialog-connect-provider"
import { DialogSelectProvider } from "./dialog-select-provider"

export function useProviderDialogs(): { connect(providerID: string): void; selectProvider(): void } {
  const dialog = useDialog()
  return {
    connect: (providerID) => dialog.show(() => <DialogConnectProvider provider={providerID} />),
    selectProvider: () => dialog.show(() => <DialogSelectProvider />),
  }
}
