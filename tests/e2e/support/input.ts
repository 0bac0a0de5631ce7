// A person's input through the driver's input actions: real key and pointer events, which reach
// the page as the web view's own events (focus, selection and editing follow them).

import type { RunningApp } from "../harness"

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf"

async function perform(app: RunningApp, actions: unknown[]) {
  await app.session.command("POST", "/actions", { actions })
  await app.session.command("DELETE", "/actions")
}

/** Types the text key by key (WebDriver key codes such as "\uE007" for Enter included). */
export function typeKeys(app: RunningApp, text: string): Promise<void> {
  const keys = [...text].flatMap((key) => [
    { type: "keyDown", value: key },
    { type: "keyUp", value: key },
  ])
  return perform(app, [{ type: "key", id: "keyboard", actions: keys }])
}

/** Presses the keys together, in order, and lets them go in reverse (a chord such as Ctrl+Shift+S). */
export function pressKeys(app: RunningApp, keys: string[]): Promise<void> {
  const down = keys.map((value) => ({ type: "keyDown", value }))
  const up = [...keys].reverse().map((value) => ({ type: "keyUp", value }))
  return perform(app, [{ type: "key", id: "keyboard", actions: [...down, ...up] }])
}

/** Clicks the first element that matches, at its centre. */
export async function clickElement(app: RunningApp, selector: string): Promise<void> {
  const found = await app.session.command<Record<string, string>>("POST", "/element", { using: "css selector", value: selector })
  await app.session.command("POST", `/element/${found[ELEMENT]}/click`, {})
}

/** Presses the left button at one point of the viewport, moves to another in steps and lets go. */
export function drag(app: RunningApp, from: { x: number; y: number }, to: { x: number; y: number }): Promise<void> {
  const steps = Array.from({ length: 4 }, (_, step) => ({
    type: "pointerMove",
    origin: "viewport",
    duration: 40,
    x: Math.round(from.x + ((to.x - from.x) * (step + 1)) / 4),
    y: Math.round(from.y + ((to.y - from.y) * (step + 1)) / 4),
  }))
  return perform(app, [
    {
      type: "pointer",
      id: "mouse",
      parameters: { pointerType: "mouse" },
      actions: [
        { type: "pointerMove", origin: "viewport", x: from.x, y: from.y },
        { type: "pointerDown", button: 0 },
        ...steps,
        { type: "pause", duration: 250 },
        { type: "pointerUp", button: 0 },
      ],
    },
  ])
}
