// Real PNG files made in Node, for tests and benchmarks that hand images to the application: RGB
// rows of a simple pattern, stored uncompressed so that the file's size is what was asked for.

import { deflateSync } from "node:zlib"

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1
  return c >>> 0
})

function crc32(data: Buffer): number {
  let c = 0xffffffff
  for (const byte of data) c = CRC_TABLE[(c ^ byte) & 0xff]! ^ (c >>> 8)
  return (c ^ 0xffffffff) >>> 0
}

function chunk(type: string, data: Buffer): Buffer {
  const head = Buffer.alloc(8)
  head.writeUInt32BE(data.length, 0)
  head.write(type, 4, "ascii")
  const tail = Buffer.alloc(4)
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0)
  return Buffer.concat([head, data, tail])
}

/** A `width` × `height` PNG; `shade` varies the pattern so that two images differ. */
export function png(width: number, height: number, shade = 0): Buffer {
  const stride = width * 3 + 1
  const raw = Buffer.alloc(height * stride)
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) raw.fill((x ^ y ^ shade) & 0xff, y * stride + 1 + x * 3, y * stride + 4 + x * 3)
  }
  const header = Buffer.alloc(13)
  header.writeUInt32BE(width, 0)
  header.writeUInt32BE(height, 4)
  header.set([8, 2, 0, 0, 0], 8)
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(raw, { level: 0 })),
    chunk("IEND", Buffer.alloc(0)),
  ])
}

/** A PNG 1,024 pixels wide of a little under `bytes` bytes. */
export function pngOfSize(bytes: number, shade = 0): Buffer {
  return png(1024, Math.floor((bytes - 4096) / (1024 * 3 + 1)), shade)
}
