// The default server marker: the address that the shell connects to at its next start.

import { showToast } from "@larkspan/ui/toast"
import { type Accessor, createSignal } from "solid-js"
import { useLanguage } from "../../context/language"
import { usePlatform } from "../../context/platform"
import { normalizeServerUrl } from "../../context/server-url"

export interface DefaultServer {
  url: Accessor<string | undefined>
  set: (url: string) => Promise<void>
  clear: () => Promise<void>
  /** Clears the default when it is this address (after the address was deleted). */
  clearIf: (url: string) => Promise<void>
}

export function createDefaultServer(): DefaultServer {
  const platform = usePlatform()
  const language = useLanguage()
  const [url, setUrl] = createSignal<string>()

  const fail = (error: unknown) =>
    void showToast({
      variant: "error",
      title: language.t("common.requestFailed"),
      description: error instanceof Error ? error.message : String(error),
    })

  const read = () => platform.getDefaultServerUrl().then((value) => normalizeServerUrl(value))
  read().then(setUrl, fail)

  const write = async (value: string | null) => {
    try {
      await platform.setDefaultServerUrl(value)
      setUrl(normalizeServerUrl(value))
    } catch (error) {
      fail(error)
    }
  }

  return {
    url,
    set: (value) => write(value),
    clear: () => write(null),
    async clearIf(value) {
      let current: string | undefined
      try {
        current = await read()
      } catch (error) {
        fail(error)
        return
      }
      if (current !== undefined && current === normalizeServerUrl(value)) await write(null)
    },
  }
}
