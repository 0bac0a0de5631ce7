// The clipboard's image as a PNG file, or null when there is none or it cannot be encoded.

import { plugin, quietly } from "./native"

function encodePng(canvas: HTMLCanvasElement): Promise<Blob | null> {
  return new Promise((resolve) => canvas.toBlob(resolve, "image/png"))
}

export function readClipboardImage(): Promise<File | null> {
  return quietly(async () => {
    const image = await plugin("clipboard-manager").readImage()
    if (!image) return null
    const bytes = await image.rgba()
    const size = await image.size()
    if (!bytes || bytes.length === 0 || !size || !size.width || !size.height) return null
    const canvas = document.createElement("canvas")
    canvas.width = size.width
    canvas.height = size.height
    const context = canvas.getContext("2d")
    if (!context) return null
    const pixels = new ImageData(Uint8ClampedArray.from(bytes), size.width, size.height)
    context.putImageData(pixels, 0, 0)
    const blob = await encodePng(canvas)
    if (!blob) return null
    return new File([blob], `pasted-image-${Date.now()}.png`, { type: "image/png" })
  }, null)
}
