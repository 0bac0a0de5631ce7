// The native file dialogs, with the desktop texts as default titles. Failures answer null.

import type { DirectoryPickerOptions, FilePickerOptions, PickerResult, SaveFilePickerOptions } from "../context/platform"
import { t } from "../i18n/desktop"
import { plugin, quietly } from "./native"

const text = (key: string) => t(key) ?? key

export function openDirectoryPickerDialog(options: DirectoryPickerOptions = {}): Promise<PickerResult> {
  return quietly(
    () =>
      plugin("dialog").open({
        directory: true,
        multiple: options.multiple ?? false,
        title: options.title ?? text("desktop.dialog.chooseFolder"),
      }),
    null,
  )
}

export function openFilePickerDialog(options: FilePickerOptions = {}): Promise<PickerResult> {
  return quietly(
    () =>
      plugin("dialog").open({
        directory: false,
        multiple: options.multiple ?? false,
        title: options.title ?? text("desktop.dialog.chooseFile"),
      }),
    null,
  )
}

export function saveFilePickerDialog(options: SaveFilePickerOptions = {}): Promise<string | null> {
  return quietly(
    () =>
      plugin("dialog").save({
        title: options.title ?? text("desktop.dialog.saveFile"),
        ...(options.defaultPath === undefined ? {} : { defaultPath: options.defaultPath }),
      }),
    null,
  )
}
