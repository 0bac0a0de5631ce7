// The health check behind the add and edit inputs: one at a time, with its failure shown.

import { createSignal } from "solid-js"
import { usePlatform } from "../../context/platform"
import { checkServerHealth } from "../../context/server-health"

export function createAddressCheck() {
  const platform = usePlatform()
  const [checking, setChecking] = createSignal(false)
  const [failed, setFailed] = createSignal(false)

  /** Whether the server answers as healthy; false also while another check runs. */
  async function check(url: string): Promise<boolean> {
    if (checking()) return false
    setChecking(true)
    setFailed(false)
    const result = await checkServerHealth(url, (input, init) => platform.fetch(input, init))
    setChecking(false)
    setFailed(!result.healthy)
    return result.healthy
  }

  return { checking, failed, setFailed, check }
}
