// The proportional set size a group of processes would have if nothing else ran: each page
// mapped by several of them is divided among those only, and a page they share with any other
// process counts in full (an upper bound of their figure on a quiet machine, where a few library
// pages would be shared with the display server and the like). Needs root, which can read the
// page frame numbers in /proc/<pid>/pagemap; anonymous memory is taken from smaps as it is.
import { closeSync, openSync, readFileSync, readSync } from "node:fs"

const kPage = 4096
const kLargestScannedMapping = 1 << 30

function mappingsOf(pid) {
  const mappings = []
  let current = null
  for (const line of readFileSync(`/proc/${pid}/smaps`, "utf8").split("\n")) {
    const header = /^([0-9a-f]+)-([0-9a-f]+) \S+ \S+ \S+ (\d+)\s*(.*)$/.exec(line)
    if (header) {
      current = { start: parseInt(header[1], 16), end: parseInt(header[2], 16), inode: Number(header[3]), path: header[4], rss: 0, pss: 0 }
      mappings.push(current)
      continue
    }
    const field = /^(Rss|Pss):\s+(\d+) kB/.exec(line)
    if (field && current) current[field[1].toLowerCase()] = Number(field[2])
  }
  return mappings
}

/** KiB per pid, as if only these processes ran. */
export function ownPss(pids) {
  const framesOf = new Map()
  const anonymous = new Map()
  for (const pid of pids) {
    const frames = []
    let anon = 0
    try {
      const fd = openSync(`/proc/${pid}/pagemap`, "r")
      try {
        for (const m of mappingsOf(pid)) {
          if (m.rss === 0) continue
          const shareable = m.inode !== 0 || m.path.includes("memfd") || m.path.includes("SYSV")
          if (!shareable || m.end - m.start > kLargestScannedMapping) {
            anon += m.pss
            continue
          }
          const pages = (m.end - m.start) / kPage
          const entries = Buffer.alloc(pages * 8)
          readSync(fd, entries, 0, entries.length, (m.start / kPage) * 8)
          for (let i = 0; i < pages; i++) {
            const entry = entries.readBigUInt64LE(i * 8)
            if (entry >> 63n) frames.push(entry & ((1n << 55n) - 1n))
          }
        }
      } finally {
        closeSync(fd)
      }
    } catch {
      // ended meanwhile
    }
    framesOf.set(pid, new Set(frames))
    anonymous.set(pid, anon)
  }
  const holders = new Map()
  for (const frames of framesOf.values()) for (const frame of frames) holders.set(frame, (holders.get(frame) ?? 0) + 1)
  const result = new Map()
  for (const [pid, frames] of framesOf) {
    let kib = anonymous.get(pid)
    for (const frame of frames) kib += kPage / 1024 / holders.get(frame)
    result.set(pid, kib)
  }
  return result
}
