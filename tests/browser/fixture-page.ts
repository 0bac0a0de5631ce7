// What every browser test file starts with: one Chromium for the file, and fixture pages opened
// with their uncaught errors gathered from the first moment.

import type { Page } from "playwright-core"
import { afterAll, beforeAll } from "vitest"
import { type Chromium, launchChromium } from "./chromium"

/** Launches Chromium before the file's tests and closes it after them. */
export function useChromium(): () => Chromium {
  let chromium: Chromium | undefined
  beforeAll(async () => {
    chromium = await launchChromium()
  })
  afterAll(async () => {
    await chromium?.close()
  })
  return () => {
    if (!chromium) throw new Error("Chromium is not running yet")
    return chromium
  }
}

export interface FixturePage {
  page: Page
  /** The page's uncaught errors so far. */
  errors: string[]
}

/**
 * Opens a new page on `url`. `prepare` runs before the page loads, with the list that gathers its
 * errors (to fail on dialogs too, say).
 */
export async function openFixturePage(
  chromium: Chromium,
  url: string,
  prepare?: (page: Page, errors: string[]) => void,
): Promise<FixturePage> {
  const page = await chromium.context.newPage()
  const errors: string[] = []
  page.on("pageerror", (error) => errors.push(error.message))
  prepare?.(page, errors)
  await page.goto(url)
  return { page, errors }
}
