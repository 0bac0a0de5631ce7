// The two floods of the terminal benchmark, made the same way in Node (for the shell to print)
// and in the bare page (written from memory).

/**
 * What the emulator receives when a program prints `text` on a terminal: the terminal driver
 * turns each line feed into a carriage return and a line feed (ONLCR), so the bare page writes
 * the same characters the panel gets from the PTY.
 */
export function asTerminalOutput(text: string): string {
  return text.replaceAll("\n", "\r\n")
}

/** `yes | head -c N`: "y\n" repeated. */
export function yesFlood(bytes: number): string {
  return "y\n".repeat(Math.ceil(bytes / 2)).slice(0, bytes)
}

const WORDS = ["build", "step", "compile", "link", "test", "module", "warning", "info", "ok", "cache"]

/**
 * A log of long lines (wrapped several times at 80 columns), a colour change every word: whole
 * lines to at least `bytes` (one cut in the middle of an escape sequence would swallow what is
 * printed after it).
 */
export function sgrLog(bytes: number): string {
  const lines: string[] = []
  let size = 0
  for (let n = 0; size < bytes; n++) {
    let line = `\x1b[2m${String(n).padStart(7, "0")}\x1b[0m `
    for (let w = 0; w < 40; w++) {
      const colour = (n * 7 + w * 13) % 256
      const bold = w % 5 === 0 ? "1;" : ""
      line += `\x1b[${bold}38;5;${colour}m${WORDS[(n + w) % WORDS.length]}\x1b[0m `
    }
    line += "\n"
    lines.push(line)
    size += line.length
  }
  return lines.join("")
}
