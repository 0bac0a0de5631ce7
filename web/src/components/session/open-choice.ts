// The header's open-in choice: the application checks, the options they allow, and the stored
// "open.app" record, corrected only once both the checks and the record are known.

import { createEffect, createMemo, createSignal, untrack } from "solid-js"
import { createStore } from "solid-js/store"
import type { Platform } from "../../context/platform"
import { persisted, persistTarget } from "../../context/persist"
import {
  ACCEPTED_APP_IDS,
  candidatesFor,
  choiceCorrection,
  currentOption,
  detectOs,
  openOptions,
} from "./open-in"

export const OPEN_APP_KEY = "open.app"

export function createOpenChoice(input: {
  platform: Pick<Platform, "platform" | "os" | "checkAppExists">
  navigatorInfo: () => { platform?: string; userAgent?: string }
}) {
  const desktop = input.platform.platform === "desktop"
  const os = detectOs({
    desktopOs: desktop ? input.platform.os : undefined,
    platform: input.navigatorInfo().platform,
    userAgent: input.navigatorInfo().userAgent,
  })

  const [record, setRecord, , ready] = persisted(
    persistTarget.global(OPEN_APP_KEY),
    createStore<{ app: string }>({ app: "finder" }),
  )
  const [available, setAvailable] = createSignal<Record<string, boolean>>({ finder: true })
  const [checks, setChecks] = createSignal<"pending" | "answered" | "failed">("pending")

  if (desktop && typeof input.platform.checkAppExists === "function") {
    const candidates = candidatesFor(os)
    Promise.all(
      candidates.map(async (candidate) => {
        const exists = await input.platform.checkAppExists(candidate.app!)
        console.debug(
          `[session-header] App "${candidate.label}" (${candidate.app}): ${exists ? "exists" : "does not exist"}`,
        )
        return [candidate.id, exists] as const
      }),
    ).then(
      (answers) => {
        setAvailable({ finder: true, ...Object.fromEntries(answers) })
        setChecks("answered")
      },
      () => setChecks("failed"),
    )
  } else setChecks("failed")

  const options = createMemo(() => openOptions(os, available()))
  const stored = () => (ready() ? record.app : undefined)
  const current = createMemo(() => currentOption(options(), stored()))

  createEffect(() => {
    const correction = choiceCorrection({
      desktop,
      checks: checks(),
      recordReady: ready(),
      stored: record.app,
      options: options(),
    })
    if (correction !== undefined) untrack(() => setRecord("app", correction))
  })

  return {
    os,
    options,
    current,
    stored,
    checks,
    /** Remembers a chosen id when it is one a stored choice may hold. */
    choose(id: string) {
      if (ACCEPTED_APP_IDS.has(id)) setRecord("app", id)
    },
  }
}
