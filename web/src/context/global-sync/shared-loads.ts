// One request in flight per key: later callers share the running promise.

export interface SharedLoads {
  run<T>(key: string, task: () => Promise<T>): Promise<T>
  running(key: string): boolean
}

export function createSharedLoads(): SharedLoads {
  const inFlight = new Map<string, Promise<unknown>>()
  return {
    run<T>(key: string, task: () => Promise<T>): Promise<T> {
      const current = inFlight.get(key)
      if (current) return current as Promise<T>
      const promise = (async () => {
        try {
          return await task()
        } finally {
          inFlight.delete(key)
        }
      })()
      inFlight.set(key, promise)
      return promise
    },
    running: (key) => inFlight.has(key),
  }
}
