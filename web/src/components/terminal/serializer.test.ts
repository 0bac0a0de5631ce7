// @vitest-environment node
// The saved screen is the serializer add-on's text: written into a fresh emulator it must give
// back the same cells, colours, wrapping, cursor and alternate screen.
import { SerializeAddon } from "@xterm/addon-serialize"
import { Terminal } from "@xterm/headless"
import { describe, expect, it } from "vitest"

const write = (term: Terminal, data: string) => new Promise<void>((resolve) => term.write(data, resolve))

function make(cols = 20, rows = 5) {
  const term = new Terminal({ cols, rows, scrollback: 10_000, allowProposedApi: true, convertEol: true })
  const serializer = new SerializeAddon()
  term.loadAddon(serializer as never)
  return { term, serializer }
}

interface Cell {
  chars: string
  fg: number
  bg: number
  fgMode: string
  bgMode: string
  bold: number
  italic: number
  underline: number
  inverse: number
}

function snapshot(term: Terminal) {
  const buffer = term.buffer.active
  const rows: { wrapped: boolean; cells: Cell[] }[] = []
  for (let y = 0; y < buffer.length; y++) {
    const line = buffer.getLine(y)!
    const cells: Cell[] = []
    for (let x = 0; x < term.cols; x++) {
      const cell = line.getCell(x)!
      cells.push({
        chars: cell.getChars(),
        fg: cell.getFgColor(),
        bg: cell.getBgColor(),
        fgMode: cell.isFgRGB() ? "rgb" : cell.isFgPalette() ? "palette" : "default",
        bgMode: cell.isBgRGB() ? "rgb" : cell.isBgPalette() ? "palette" : "default",
        bold: cell.isBold(),
        italic: cell.isItalic(),
        underline: cell.isUnderline(),
        inverse: cell.isInverse(),
      })
    }
    rows.push({ wrapped: line.isWrapped, cells })
  }
  return { type: buffer.type, rows, cursor: [buffer.cursorX, buffer.cursorY] }
}

async function roundTrip(input: string, cols = 20, rows = 5) {
  const source = make(cols, rows)
  await write(source.term, input)
  const saved = source.serializer.serialize({ scrollback: 10_000 })
  const restored = make(cols, rows)
  await write(restored.term, saved)
  return { before: snapshot(source.term), after: snapshot(restored.term), saved, source, restored }
}

describe("the saved screen", () => {
  it("keeps 16, 256 and true colours, styles and the cursor", async () => {
    const { before, after, saved } = await roundTrip(
      "\x1b[1;31mred bold\x1b[0m plain\n\x1b[38;5;202;48;5;17mindexed\x1b[0m\n" +
        "\x1b[38;2;10;20;30;3;4mtrue\x1b[7m inv\x1b[0m\n\x1b[2;5Hx",
    )
    expect(after).toEqual(before)
    expect(saved).toContain("\x1b[")
  })

  it("keeps a long line wrapped instead of breaking it", async () => {
    const { before, after } = await roundTrip("0123456789".repeat(5) + "\nnext")
    expect(before.rows.some((row) => row.wrapped)).toBe(true)
    expect(after).toEqual(before)
  })

  it("keeps the scrollback and the alternate screen over the normal one", async () => {
    const lines = Array.from({ length: 30 }, (_, i) => `line ${i}`).join("\n")
    const { before, after, restored } = await roundTrip(`${lines}\n\x1b[?1049h\x1b[Hfull screen app`)
    expect(before.type).toBe("alternate")
    expect(after).toEqual(before)
    await write(restored.term, "\x1b[?1049l")
    const normal = restored.term.buffer.active
    expect(normal.getLine(0)!.translateToString(true)).toBe("line 0")
  })
})
