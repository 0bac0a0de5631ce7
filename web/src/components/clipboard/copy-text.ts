// Copying text: the document's copy command through a hidden read-only field, and the asynchronous
// clipboard when that fails. The copy command needs no permission but only works while a click
// still counts as the user's; a link that arrives after a request falls through to the clipboard.
// The terminal's selection and the session's share link both go through here.

export async function copyText(text: string): Promise<boolean> {
  if (!text) return false
  const field = document.createElement("textarea")
  field.value = text
  field.readOnly = true
  field.setAttribute("aria-hidden", "true")
  field.style.cssText = "position:fixed;top:0;left:0;width:1px;height:1px;opacity:0;pointer-events:none"
  const focused = document.activeElement as HTMLElement | null
  document.body.appendChild(field)
  let copied = false
  try {
    field.select()
    copied = document.execCommand("copy")
  } catch {
    copied = false
  } finally {
    field.remove()
    focused?.focus?.()
  }
  if (copied) return true
  try {
    await navigator.clipboard.writeText(text)
    return true
  } catch {
    return false
  }
}
