// The web engine features the front end relies on stay on under the application's engine
// settings (CPU painting without compositing where there is no GPU): workers,
// WebAssembly, 2D canvas (the terminal draws with it) and media (sounds). Checked in the real
// application, since only its web view carries those settings.

import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { launchApp, type RunningApp } from "./harness"

// The smallest WebAssembly module exporting `add(a, b)`.
const ADD_MODULE = [
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x01, 0x07, 0x01, 0x60, 0x02, 0x7f, 0x7f, 0x01, 0x7f, 0x03, 0x02,
  0x01, 0x00, 0x07, 0x07, 0x01, 0x03, 0x61, 0x64, 0x64, 0x00, 0x00, 0x0a, 0x09, 0x01, 0x07, 0x00, 0x20, 0x00, 0x20,
  0x01, 0x6a, 0x0b,
]

describe("web engine features under the application's settings", () => {
  let app: RunningApp

  beforeAll(async () => {
    app = await launchApp()
  })
  afterAll(async () => {
    await app?.stop()
  })

  it.each([
    [
      "a worker answers a message",
      `const source = "onmessage = (e) => postMessage(e.data * 2)"
      const worker = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })))
      const answer = await new Promise((resolve, reject) => {
        worker.onmessage = (e) => resolve(e.data)
        worker.onerror = (e) => reject(new Error(e.message))
        worker.postMessage(21)
      })
      worker.terminate()
      return answer`,
      42,
    ],
    [
      "WebAssembly compiles and runs",
      `const { instance } = await WebAssembly.instantiate(new Uint8Array(args[0]))
      return instance.exports.add(40, 2)`,
      42,
    ],
    [
      "a 2D canvas draws and reads back",
      `const canvas = document.createElement("canvas")
      canvas.width = canvas.height = 4
      const context = canvas.getContext("2d")
      context.fillStyle = "rgb(10, 200, 30)"
      context.fillRect(0, 0, 4, 4)
      return Array.from(context.getImageData(1, 1, 1, 1).data).join(",")`,
      "10,200,30,255",
    ],
    [
      "audio can be played (a media element accepts a WAV)",
      `const audio = new Audio()
      return audio.canPlayType("audio/wav") !== "" && typeof audio.play === "function"`,
      true,
    ],
  ])("%s", async (_name, script, expected) => {
    expect(await app.session.execute(script, ADD_MODULE)).toEqual(expected)
  })
})
