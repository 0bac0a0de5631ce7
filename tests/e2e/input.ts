// A person's keyboard and pointer on the application's page: real input events through the
// driver's actions, so the web view sees what it sees from a user.

import { type RunningApp, waitOnPage } from "./harness"

/** The key under which the driver names an element in its answers and in action origins. */
export const ELEMENT = "element-6066-11e4-a52e-4f735466cecf"

export const KEY = {
  control: "\uE009",
  shift: "\uE008",
  alt: "\uE00A",
  enter: "\uE007",
  escape: "\uE00C",
  tab: "\uE004",
  backspace: "\uE003",
  up: "\uE013",
  down: "\uE015",
  left: "\uE012",
  right: "\uE014",
} as const

type KeyAction = { type: "keyDown" | "keyUp"; value: string }

async function performKeys(app: RunningApp, actions: KeyAction[]) {
  await app.session.command("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] })
  await app.session.command("DELETE", "/actions")
}

/** Presses `key` with the `modifiers` held, releasing them in reverse order. */
export function press(app: RunningApp, key: string, ...modifiers: string[]): Promise<void> {
  return performKeys(app, [
    ...modifiers.map((value): KeyAction => ({ type: "keyDown", value })),
    { type: "keyDown", value: key },
    { type: "keyUp", value: key },
    ...[...modifiers].reverse().map((value): KeyAction => ({ type: "keyUp", value })),
  ])
}

/** Types `text` key by key into whatever has the focus. */
export function typeText(app: RunningApp, text: string): Promise<void> {
  return performKeys(
    app,
    [...text].flatMap((value): KeyAction[] => [
      { type: "keyDown", value },
      { type: "keyUp", value },
    ]),
  )
}

/** The driver's id of the first element matching `selector`, once there is one. */
export async function findElement(app: RunningApp, selector: string, timeoutMs = 15_000): Promise<string> {
  await waitOnPage(app, `return !!document.querySelector(args[0])`, timeoutMs, selector)
  const found = await app.session.command<Record<string, string>>("POST", "/element", { using: "css selector", value: selector })
  return found[ELEMENT]!
}

/** Clicks the element matching `selector` (real pointer events at its centre). */
export async function click(app: RunningApp, selector: string, timeoutMs?: number): Promise<void> {
  await app.session.command("POST", `/element/${await findElement(app, selector, timeoutMs)}/click`, {})
}

/** Marks the first element matching `selector` whose trimmed text is `text`; answers a selector for it. */
export async function markByText(app: RunningApp, selector: string, text: string, timeoutMs = 15_000): Promise<string> {
  return waitOnPage<string>(
    app,
    `document.querySelector("[data-e2e-target]")?.removeAttribute("data-e2e-target")
    const found = [...document.querySelectorAll(args[0])].find((node) => node.textContent.trim() === args[1])
    if (!found) return null
    found.setAttribute("data-e2e-target", "")
    return "[data-e2e-target]"`,
    timeoutMs,
    selector,
    text,
  )
}

/** Clicks the element matching `selector` whose text is `text` (a menu item, a button). */
export async function clickText(app: RunningApp, selector: string, text: string): Promise<void> {
  await click(app, await markByText(app, selector, text))
}

/** Double-clicks the element matching `selector`. */
export async function doubleClick(app: RunningApp, selector: string): Promise<void> {
  const origin = { [ELEMENT]: await findElement(app, selector) }
  await app.session.command("POST", "/actions", {
    actions: [
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [
          { type: "pointerMove", origin, x: 0, y: 0 },
          { type: "pointerDown", button: 0 },
          { type: "pointerUp", button: 0 },
          { type: "pointerDown", button: 0 },
          { type: "pointerUp", button: 0 },
        ],
      },
    ],
  })
  await app.session.command("DELETE", "/actions")
}

/** Presses the left button at `from`, moves to `to` in a few steps, rests a moment and lets go. */
export async function drag(app: RunningApp, from: { x: number; y: number }, to: { x: number; y: number }): Promise<void> {
  const steps = Array.from({ length: 6 }, (_, step) => ({
    type: "pointerMove",
    origin: "viewport",
    duration: 30,
    x: Math.round(from.x + ((to.x - from.x) * (step + 1)) / 6),
    y: Math.round(from.y + ((to.y - from.y) * (step + 1)) / 6),
  }))
  await app.session.command("POST", "/actions", {
    actions: [
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [
          { type: "pointerMove", origin: "viewport", x: from.x, y: from.y },
          { type: "pointerDown", button: 0 },
          ...steps,
          // A hand rests a moment before letting go; WebKit extends the text selection on its own timer.
          { type: "pause", duration: 250 },
          { type: "pointerUp", button: 0 },
        ],
      },
    ],
  })
  await app.session.command("DELETE", "/actions")
}
