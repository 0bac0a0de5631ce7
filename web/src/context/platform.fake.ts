// A `Platform` double for unit tests: store files are maps, everything else is a stub that a test
// replaces where it matters.

import type { Platform, PlatformStorage } from "./platform"

export interface FakeStorage extends PlatformStorage {
  data: Map<string, string>
  /** Answered by `isPersistent`: false plays the in-memory stand-in of a file that did not open. */
  persistent: boolean
  isPersistent(): Promise<boolean>
}

export function fakeStorage(entries: Record<string, string> = {}, persistent = true): FakeStorage {
  const data = new Map(Object.entries(entries))
  const storage: FakeStorage = {
    data,
    persistent,
    isPersistent: async () => storage.persistent,
    getItem: async (key) => data.get(key) ?? null,
    setItem: async (key, value) => void data.set(key, value),
    removeItem: async (key) => void data.delete(key),
    clear: async () => data.clear(),
    key: async (index) => [...data.keys()][index] ?? null,
    getLength: async () => data.size,
    get length() {
      return Promise.resolve(data.size)
    },
    flush: async () => {},
  }
  return storage
}

export interface FakePlatform extends Platform {
  files: Map<string, FakeStorage>
  storage(name?: string): FakeStorage
}

export function fakePlatform(overrides: Partial<Omit<Platform, "storage">> = {}): FakePlatform {
  const files = new Map<string, FakeStorage>()
  const unused = () => Promise.reject(new Error("not available in tests"))
  const platform: FakePlatform = {
    files,
    platform: "desktop",
    os: "linux",
    version: "0.0.0-test",
    openDirectoryPickerDialog: unused,
    openFilePickerDialog: unused,
    saveFilePickerDialog: unused,
    openLink: () => {},
    openPath: unused,
    back: () => {},
    forward: () => {},
    storage(name = "default.dat") {
      let file = files.get(name)
      if (!file) files.set(name, (file = fakeStorage()))
      return file
    },
    checkUpdate: async () => ({ updateAvailable: false }),
    update: async () => false,
    restart: async () => {},
    notify: async () => {},
    fetch: () => Promise.reject(new TypeError("Load failed")),
    getDefaultServerUrl: async () => null,
    setDefaultServerUrl: async () => {},
    getDisplayBackend: async () => null,
    setDisplayBackend: async () => {},
    parseMarkdown: async (markdown) => markdown,
    webviewZoom: 1,
    checkAppExists: async () => false,
    readClipboardImage: async () => null,
    ...overrides,
  }
  return platform
}
