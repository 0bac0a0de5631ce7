// Typed access to the shell platform's global page API, which the platform's init script installs
// as `window.__PLATFORM__` before any page script runs.

export type UnlistenFn = () => void

export interface ShellEvent<T> {
  event: string
  id: number
  payload: T
}

export type EventCallback<T> = (event: ShellEvent<T>) => void

/** A window the shell knows by its label ("main"). */
export interface WindowTarget {
  label: string
}

export interface ChannelLike<T> {
  readonly id: number
  onmessage: (message: T) => void
  toJSON(): { $channel: number }
}

interface PlatformGlobal {
  core: {
    invoke(command: string, args?: Record<string, unknown>): Promise<unknown>
    Channel: new <T>(onmessage?: (message: T) => void) => ChannelLike<T>
  }
  event: {
    listen(event: string, handler: EventCallback<unknown>, options?: { target?: string }): Promise<UnlistenFn>
    once(event: string, handler: EventCallback<unknown>, options?: { target?: string }): Promise<UnlistenFn>
    emit(event: string, payload?: unknown): Promise<void>
    emitTo(target: string, event: string, payload?: unknown): Promise<void>
  }
  [plugin: string]: unknown
}

declare global {
  interface Window {
    __PLATFORM__?: PlatformGlobal
  }
}

export function platformGlobal(): PlatformGlobal {
  const api = window.__PLATFORM__
  if (!api) throw new Error("The shell platform's page API is not available")
  return api
}

export function isInShell(): boolean {
  return typeof window !== "undefined" && window.__PLATFORM__ !== undefined
}

export function invoke<T>(command: string, args?: Record<string, unknown>): Promise<T> {
  return platformGlobal().core.invoke(command, args) as Promise<T>
}

/** A callback channel: pass it as a command argument and the shell streams values into it. */
export function createChannel<T>(onmessage?: (message: T) => void): ChannelLike<T> {
  const { Channel } = platformGlobal().core
  return new Channel<T>(onmessage)
}

export function listen<T>(event: string, handler: EventCallback<T>, target?: WindowTarget): Promise<UnlistenFn> {
  return platformGlobal().event.listen(event, handler as EventCallback<unknown>, target ? { target: target.label } : undefined)
}

export function once<T>(event: string, handler: EventCallback<T>, target?: WindowTarget): Promise<UnlistenFn> {
  return platformGlobal().event.once(event, handler as EventCallback<unknown>, target ? { target: target.label } : undefined)
}

export function emit(event: string, payload?: unknown): Promise<void> {
  return platformGlobal().event.emit(event, payload)
}

export function emitTo(target: WindowTarget, event: string, payload?: unknown): Promise<void> {
  return platformGlobal().event.emitTo(target.label, event, payload)
}
