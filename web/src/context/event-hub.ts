// A small named-event emitter: handlers for one name, and listeners that see every emission.

export interface HubEmission<T> {
  name: string
  details: T
}

export interface EventHub<T> {
  /** Registers a handler for one name; answers its removal. */
  on(name: string, handler: (details: T) => void): () => void
  /** Registers a handler for every emission; answers its removal. */
  listen(handler: (event: HubEmission<T>) => void): () => void
  emit(name: string, details: T): void
}

export function createEventHub<T>(): EventHub<T> {
  const byName = new Map<string, Set<(details: T) => void>>()
  const all = new Set<(event: HubEmission<T>) => void>()

  return {
    on(name, handler) {
      let handlers = byName.get(name)
      if (!handlers) byName.set(name, (handlers = new Set()))
      handlers.add(handler)
      return () => {
        handlers.delete(handler)
        if (handlers.size === 0 && byName.get(name) === handlers) byName.delete(name)
      }
    },
    listen(handler) {
      all.add(handler)
      return () => all.delete(handler)
    },
    emit(name, details) {
      const handlers = byName.get(name)
      if (handlers) for (const handler of [...handlers]) handler(details)
      if (all.size) for (const handler of [...all]) handler({ name, details })
    },
  }
}
