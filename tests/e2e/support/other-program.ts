// Another program on the test's X display (other-program.py), as an image viewer, an editor or a
// file manager would be: it owns the clipboard, or holds a window a drag starts from, until it is
// ended.

import { spawn } from "node:child_process"
import { join } from "node:path"

const SCRIPT = join(import.meta.dirname, "other-program.py")

export interface OtherProgram {
  /** For `drag-files`: the screen point where its drag starts. */
  dragFrom?: { x: number; y: number }
  end(): void
}

/**
 * Starts the program (`clipboard-image FILE`, `clipboard-text TEXT`, `clipboard-files FORMATS
 * PATH...`, `drag-files PATH...`) and waits until it owns the clipboard or shows its window.
 */
export function startOtherProgram(...args: string[]): Promise<OtherProgram> {
  const child = spawn("/usr/bin/python3", [SCRIPT, ...args], { stdio: ["pipe", "pipe", "pipe"] })
  const program: OtherProgram = {
    end() {
      child.removeAllListeners("exit")
      child.stdin?.end()
      child.kill("SIGTERM")
    },
  }
  let output = ""
  return new Promise((resolve, reject) => {
    const fail = (error: Error) => {
      clearTimeout(timer)
      program.end()
      reject(error)
    }
    const timer = setTimeout(() => fail(new Error(`the other program did not start within 15 s\n${output}`)), 15_000)
    child.stdout!.on("data", (chunk: Buffer) => {
      output += chunk
      const ready = /^ready(?: (\d+) (\d+))?$/m.exec(output)
      if (ready) {
        clearTimeout(timer)
        if (ready[1] !== undefined) program.dragFrom = { x: Number(ready[1]), y: Number(ready[2]) }
        resolve(program)
      }
    })
    child.stderr!.on("data", (chunk: Buffer) => (output += chunk))
    child.on("exit", (code) => fail(new Error(`the other program ended with ${code}\n${output}`)))
  })
}
