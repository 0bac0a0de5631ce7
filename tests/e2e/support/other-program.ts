// Another program on the test's X display (other-program.py), as an image viewer or an editor
// would be: it owns the clipboard until it is ended.

import { spawn } from "node:child_process"
import { join } from "node:path"

const SCRIPT = join(import.meta.dirname, "other-program.py")

export interface OtherProgram {
  end(): void
}

/** Starts the program (`clipboard-image FILE`, `clipboard-text TEXT`) and waits until it owns the clipboard. */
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
      if (/^ready$/m.test(output)) {
        clearTimeout(timer)
        resolve(program)
      }
    })
    child.stderr!.on("data", (chunk: Buffer) => (output += chunk))
    child.on("exit", (code) => fail(new Error(`the other program ended with ${code}\n${output}`)))
  })
}
