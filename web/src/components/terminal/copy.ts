// Copying a terminal's selection: the document's copy command through a hidden read-only field,
// and the asynchronous clipboard when that fails.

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
