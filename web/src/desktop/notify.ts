// System notifications: only with permission, and only while the main window is not focused.

import { plugin, quietly } from "./native"

export async function notify(title: string, body?: string): Promise<void> {
  const notification = await quietly(async () => plugin("notification"), undefined)
  if (!notification) return
  let granted = await quietly(() => notification.isPermissionGranted(), false)
  if (!granted) granted = (await quietly(() => notification.requestPermission(), "denied")) === "granted"
  if (!granted) return
  const focused = await quietly(() => plugin("window").getCurrent().isFocused(), document.hasFocus())
  if (focused) return
  await quietly(() => notification.sendNotification({ title, body: body ?? "" }), undefined)
}
