// Large diffs whose change arrives from a worker draw in turn, one per animation frame: a first
// window of a large diff is a long piece of work on its own, and two or three arriving together
// (the workers answer in bursts after "Expand all" or a fast scroll) would otherwise draw back to
// back without a frame between them.

export interface DrawQueue {
  /** Queues a draw; answers a function that withdraws it if it has not run yet. */
  add(draw: () => void): () => void
  dispose(): void
}

const animationFrame = (run: () => void) => {
  const id = requestAnimationFrame(run)
  return () => cancelAnimationFrame(id)
}

export function createDrawQueue(frame: (run: () => void) => () => void = animationFrame): DrawQueue {
  const waiting: Array<() => void> = []
  let cancel: (() => void) | undefined

  const schedule = () => {
    if (!cancel && waiting.length > 0) cancel = frame(run)
  }

  function run() {
    cancel = undefined
    const draw = waiting.shift()
    // The next one waits for the frame after this one has been painted.
    schedule()
    draw?.()
  }

  return {
    add(draw) {
      const mine = () => draw()
      waiting.push(mine)
      schedule()
      return () => {
        const at = waiting.indexOf(mine)
        if (at !== -1) waiting.splice(at, 1)
      }
    },
    dispose() {
      cancel?.()
      cancel = undefined
      waiting.length = 0
    },
  }
}

let shared: DrawQueue | undefined

/** The page's queue. */
export function getDrawQueue(): DrawQueue {
  shared ??= createDrawQueue()
  return shared
}
