// Which prompt is on screen: the turn that shows the most of itself, judged against a line just
// below the column's top. Intersection data needs no layout reads; when none is at hand the spy
// falls back to cached offsets, measured again only after the layout changed.

/** Distance of the judging line below the container's top edge, in pixels. */
export const SPY_LINE = 100
export const SPY_THRESHOLDS = [0, 0.25, 0.5, 0.75, 1]

export interface VisibleEntry {
  id: string
  ratio: number
  top: number
  /** Where the entry ends; an entry that spans the line is at no distance from it. */
  bottom?: number
}

export interface OffsetEntry {
  id: string
  top: number
}

/** The entry with the highest ratio; ties go to the top nearer the line, then to the smaller top. */
export function pickVisibleId(entries: readonly VisibleEntry[], line: number): string | undefined {
  let best: VisibleEntry | undefined
  for (const entry of entries) {
    if (!best) {
      best = entry
      continue
    }
    if (entry.ratio !== best.ratio) {
      if (entry.ratio > best.ratio) best = entry
      continue
    }
    const distance = distanceToLine(entry, line)
    const bestDistance = distanceToLine(best, line)
    if (distance < bestDistance || (distance === bestDistance && entry.top < best.top)) best = entry
  }
  return best?.id
}

function distanceToLine(entry: VisibleEntry, line: number): number {
  if (entry.bottom !== undefined && entry.top <= line && line < entry.bottom) return 0
  return Math.abs(entry.top - line)
}

/** The last offset whose top is at or above `y` (offsets sorted by top); the first when none is. */
export function pickOffsetId(offsets: readonly OffsetEntry[], y: number): string | undefined {
  if (offsets.length === 0) return undefined
  let low = 0
  let high = offsets.length - 1
  let found = -1
  while (low <= high) {
    const middle = (low + high) >> 1
    if (offsets[middle]!.top <= y) {
      found = middle
      low = middle + 1
    } else high = middle - 1
  }
  return offsets[Math.max(found, 0)]!.id
}

type ObserverConstructor<T> = new (callback: never, options?: never) => T

export interface ScrollSpyOptions {
  onActive: (id: string) => void
  requestFrame?: (callback: () => void) => number
  cancelFrame?: (handle: number) => void
  IntersectionObserver?: ObserverConstructor<IntersectionObserver>
  ResizeObserver?: ObserverConstructor<ResizeObserver>
  MutationObserver?: ObserverConstructor<MutationObserver>
}

export interface ScrollSpy {
  setContainer(element: HTMLElement | undefined): void
  register(element: HTMLElement, id: string): void
  unregister(id: string): void
  onScroll(): void
  markDirty(): void
  clear(): void
  destroy(): void
  getActiveId(): string | undefined
}

export function createScrollSpy(options: ScrollSpyOptions): ScrollSpy {
  const requestFrame = options.requestFrame ?? ((callback: () => void) => requestAnimationFrame(callback))
  const cancelFrame = options.cancelFrame ?? ((handle: number) => cancelAnimationFrame(handle))
  const Intersection = options.IntersectionObserver ?? globalThis.IntersectionObserver
  const Resize = options.ResizeObserver ?? globalThis.ResizeObserver
  const Mutation = options.MutationObserver ?? globalThis.MutationObserver

  let container: HTMLElement | undefined
  const elements = new Map<string, HTMLElement>()
  const ids = new Map<Element, string>()
  const visible = new Map<string, { ratio: number; top: number }>()
  let offsets: OffsetEntry[] = []
  let dirty = true
  let active: string | undefined
  let frame: number | undefined
  let intersection: IntersectionObserver | undefined
  let resize: ResizeObserver | undefined
  let mutation: MutationObserver | undefined

  function refreshOffsets() {
    dirty = false
    if (!container) {
      offsets = []
      return
    }
    const base = container.getBoundingClientRect().top - container.scrollTop
    offsets = [...elements].map(([id, element]) => ({ id, top: element.getBoundingClientRect().top - base }))
    offsets.sort((a, b) => a.top - b.top)
  }

  function update() {
    if (!container) return
    const line = container.getBoundingClientRect().top + SPY_LINE
    // The observer reports where an entry was when it last crossed a threshold; a turn that stays
    // fully visible while the column scrolls keeps its old place there, so ties are judged on
    // where the entries are now.
    let candidate = pickVisibleId(
      [...visible].map(([id, entry]) => {
        const box = elements.get(id)?.getBoundingClientRect()
        return box ? { id, ratio: entry.ratio, top: box.top, bottom: box.bottom } : { id, ...entry }
      }),
      line,
    )
    if (candidate === undefined) {
      if (dirty) refreshOffsets()
      candidate = pickOffsetId(offsets, container.scrollTop + SPY_LINE)
    }
    if (candidate === undefined || candidate === active) return
    active = candidate
    options.onActive(candidate)
  }

  function schedule() {
    if (frame !== undefined) return
    frame = requestFrame(() => {
      frame = undefined
      update()
    })
  }

  function onIntersections(entries: IntersectionObserverEntry[]) {
    for (const entry of entries) {
      const id = ids.get(entry.target)
      if (id === undefined) continue
      if (!entry.isIntersecting || entry.intersectionRatio <= 0) visible.delete(id)
      else visible.set(id, { ratio: entry.intersectionRatio, top: entry.boundingClientRect.top })
    }
    schedule()
  }

  const onLayout = () => {
    dirty = true
    schedule()
  }

  function disconnect() {
    intersection?.disconnect()
    resize?.disconnect()
    mutation?.disconnect()
    intersection = resize = mutation = undefined
  }

  function observe(element: HTMLElement) {
    intersection?.observe(element)
    resize?.observe(element)
  }

  function unobserve(element: HTMLElement) {
    intersection?.unobserve(element)
    resize?.unobserve(element)
  }

  function clear() {
    for (const element of elements.values()) unobserve(element)
    elements.clear()
    ids.clear()
    visible.clear()
    offsets = []
    active = undefined
    dirty = true
  }

  return {
    setContainer(element) {
      if (element === container) return
      disconnect()
      container = element
      visible.clear()
      active = undefined
      if (element) {
        try {
          intersection = Intersection
            ? new Intersection(onIntersections as never, { root: element, threshold: SPY_THRESHOLDS } as never)
            : undefined
        } catch {
          intersection = undefined
        }
        resize = Resize ? new Resize(onLayout as never) : undefined
        resize?.observe(element)
        mutation = Mutation ? new Mutation(onLayout as never) : undefined
        mutation?.observe(element, { subtree: true, childList: true, characterData: true })
        for (const registered of elements.values()) observe(registered)
      }
      onLayout()
    },
    register(element, id) {
      const previous = elements.get(id)
      if (previous) {
        unobserve(previous)
        ids.delete(previous)
      }
      elements.set(id, element)
      ids.set(element, id)
      observe(element)
      onLayout()
    },
    unregister(id) {
      const element = elements.get(id)
      if (element) {
        unobserve(element)
        ids.delete(element)
      }
      elements.delete(id)
      visible.delete(id)
      dirty = true
    },
    onScroll: schedule,
    markDirty: onLayout,
    clear,
    destroy() {
      if (frame !== undefined) cancelFrame(frame)
      frame = undefined
      clear()
      disconnect()
      container = undefined
    },
    getActiveId: () => active,
  }
}
