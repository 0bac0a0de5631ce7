// The `Settings` context: the user's preferences, kept under "settings.v3" in "default.dat".
// Every getter answers the stored field, or its default when the field or its group is missing.

import { createSimpleContext } from "@larkspan/ui/context/create-simple-context"
import { type Accessor, createEffect } from "solid-js"
import { createStore, reconcile } from "solid-js/store"
import { monoFontFamily } from "./mono-font"
import { persisted } from "./persist"

export interface SettingsRecord {
  general: { autoSave: boolean; releaseNotes: boolean }
  updates: { startup: boolean }
  appearance: { fontSize: number; font: string }
  /** Command id to keybind text; "none" unbinds the command. */
  keybinds: Record<string, string>
  permissions: { autoApprove: boolean }
  notifications: { agent: boolean; permissions: boolean; errors: boolean }
  sounds: { agent: string; permissions: string; errors: string }
}

export const SETTINGS_KEY = "settings.v3"

export function defaultSettings(): SettingsRecord {
  return {
    general: { autoSave: true, releaseNotes: true },
    updates: { startup: true },
    appearance: { fontSize: 14, font: "ibm-plex-mono" },
    keybinds: {},
    permissions: { autoApprove: false },
    notifications: { agent: true, permissions: true, errors: false },
    sounds: { agent: "staplebops-01", permissions: "staplebops-02", errors: "nope-03" },
  }
}

type Group = Exclude<keyof SettingsRecord, "keybinds">

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value)
}

export function createSettings() {
  const DEFAULTS = defaultSettings()
  const [store, setStore, , ready] = persisted(SETTINGS_KEY, createStore(defaultSettings()))

  function field<G extends Group, F extends keyof SettingsRecord[G] & string>(group: G, name: F) {
    const get = (() => {
      const stored = store[group] as unknown
      const value = isObject(stored) ? stored[name] : undefined
      return value === undefined ? DEFAULTS[group][name] : value
    }) as Accessor<SettingsRecord[G][F]>
    const set = (value: SettingsRecord[G][F]) => {
      const write = setStore as unknown as (...args: unknown[]) => void
      if (isObject(store[group])) write(group, name, value)
      else write(group, { [name]: value })
    }
    return [get, set] as const
  }

  const [autoSave, setAutoSave] = field("general", "autoSave")
  const [releaseNotes, setReleaseNotes] = field("general", "releaseNotes")
  const [startup, setStartup] = field("updates", "startup")
  const [fontSize, setFontSize] = field("appearance", "fontSize")
  const [font, setFont] = field("appearance", "font")
  const [autoApprove, setAutoApprove] = field("permissions", "autoApprove")
  const [notifyAgent, setNotifyAgent] = field("notifications", "agent")
  const [notifyPermissions, setNotifyPermissions] = field("notifications", "permissions")
  const [notifyErrors, setNotifyErrors] = field("notifications", "errors")
  const [soundAgent, setSoundAgent] = field("sounds", "agent")
  const [soundPermissions, setSoundPermissions] = field("sounds", "permissions")
  const [soundErrors, setSoundErrors] = field("sounds", "errors")

  const keybindMap = () => (isObject(store.keybinds) ? (store.keybinds as Record<string, unknown>) : undefined)

  createEffect(() => {
    if (typeof document === "undefined") return
    document.documentElement.style.setProperty("--font-family-mono", monoFontFamily(font()))
  })

  return {
    ready,
    current: store,
    general: { autoSave, setAutoSave, releaseNotes, setReleaseNotes },
    updates: { startup, setStartup },
    appearance: { fontSize, setFontSize, font, setFont },
    keybinds: {
      get: (id: string): string | undefined => {
        const value = keybindMap()?.[id]
        return typeof value === "string" ? value : undefined
      },
      set: (id: string, text: string) => {
        if (keybindMap()) setStore("keybinds", id, text)
        else setStore("keybinds", reconcile({ [id]: text }))
      },
      reset: (id: string) => {
        if (keybindMap()) setStore("keybinds", id, undefined!)
      },
      resetAll: () => setStore("keybinds", reconcile({})),
    },
    permissions: { autoApprove, setAutoApprove },
    notifications: {
      agent: notifyAgent,
      permissions: notifyPermissions,
      errors: notifyErrors,
      setAgent: setNotifyAgent,
      setPermissions: setNotifyPermissions,
      setErrors: setNotifyErrors,
    },
    sounds: {
      agent: soundAgent,
      permissions: soundPermissions,
      errors: soundErrors,
      setAgent: setSoundAgent,
      setPermissions: setSoundPermissions,
      setErrors: setSoundErrors,
    },
  }
}

export type SettingsValue = ReturnType<typeof createSettings>

const context = createSimpleContext<SettingsValue>({ name: "Settings", init: () => createSettings() })

export const SettingsProvider = context.provider
export const useSettings = context.use
