// The processes a launch started, read from /proc: every descendant of the launched process and
// everything in its session (a helper that double-forks leaves the tree but keeps the session).
import { readdirSync, readFileSync } from "node:fs"

export function listProcesses() {
  const list = []
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8")
      // The name is in parentheses and may hold spaces; the fields after it are plain.
      const close = stat.lastIndexOf(")")
      const name = stat.slice(stat.indexOf("(") + 1, close)
      const fields = stat.slice(close + 2).split(" ")
      const argv = readFileSync(`/proc/${entry}/cmdline`, "utf8").split("\0").filter(Boolean)
      list.push({ pid: Number(entry), ppid: Number(fields[1]), session: Number(fields[3]), name, argv })
    } catch {
      // gone meanwhile
    }
  }
  return list
}

export function processesOf(rootPid, list = listProcesses()) {
  const mine = new Set([rootPid])
  const root = list.find((p) => p.pid === rootPid)
  if (root) for (const p of list) if (p.session === root.session) mine.add(p.pid)
  for (let grown = true; grown; ) {
    grown = false
    for (const p of list)
      if (!mine.has(p.pid) && mine.has(p.ppid)) {
        mine.add(p.pid)
        grown = true
      }
  }
  return list.filter((p) => mine.has(p.pid))
}

/**
 * Proportional and resident set size, and the private dirty memory (heaps, buffers: what no
 * other process can share, so it does not change when another program maps the same libraries),
 * in KiB, from /proc/<pid>/smaps_rollup.
 */
export function memoryOf(pid) {
  const text = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8")
  const kib = (key) => Number(new RegExp(`^${key}:\\s+(\\d+) kB`, "m").exec(text)?.[1] ?? Number.NaN)
  return { pss: kib("Pss"), rss: kib("Rss"), dirty: kib("Private_Dirty") }
}

export function signalAll(pids, signal) {
  for (const pid of pids) {
    try {
      process.kill(pid, signal)
    } catch {
      // already gone
    }
  }
}
