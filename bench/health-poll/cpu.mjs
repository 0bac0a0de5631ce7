// CPU time of the shell process from /proc: the whole process (user + system from
// /proc/<pid>/stat, its ended threads included, its children not) and, with finer resolution,
// each live thread's time on a CPU (/proc/<pid>/task/<tid>/schedstat, in ns).
import { execFileSync } from "node:child_process"
import { readdirSync, readFileSync } from "node:fs"

const ticksPerSecond = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim())
export const tickMilliseconds = 1000 / ticksPerSecond

export function processMilliseconds(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8")
  // The command name may hold spaces and parentheses; the fields after it start at "state".
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ")
  return ((Number(fields[11]) + Number(fields[12])) * 1000) / ticksPerSecond
}

// tid -> { name, ms }; threads that end while being read are skipped.
export function threadMilliseconds(pid) {
  const threads = new Map()
  for (const tid of readdirSync(`/proc/${pid}/task`)) {
    try {
      const name = readFileSync(`/proc/${pid}/task/${tid}/comm`, "utf8").trim()
      const ns = Number(readFileSync(`/proc/${pid}/task/${tid}/schedstat`, "utf8").split(" ")[0])
      threads.set(Number(tid), { name, ms: ns / 1e6 })
    } catch {
      // ended meanwhile
    }
  }
  return threads
}
