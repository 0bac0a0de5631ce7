// The timing loops, run inside the page as WebDriver script bodies (they receive `args`).

// Sequential calls of an immediate command, after a short warm-up. The page's performance.now()
// moves in whole milliseconds, so two loops:
// - back to back: the mean of all calls, exact over the whole loop;
// - each call timed: it starts on a tick edge and, once answered, the page spins to the next
//   edge; the spin's length, at a rate calibrated just before, is the part of the last tick the
//   call did not use. The spin keeps the shell idle for a moment, so these calls find it idle.
export const roundTripScript = `
  const [calls] = args
  const invoke = window.__PLATFORM__.core.invoke
  const call = () => invoke("check_app_exists", { appName: "code" })
  const spinToEdge = () => {
    const tick = performance.now()
    let now = tick
    let spins = 0
    while (now === tick) {
      now = performance.now()
      spins++
    }
    return [spins, now]
  }
  for (let i = 0; i < 200; i++) await call()

  const begin = performance.now()
  for (let i = 0; i < calls; i++) await call()
  const backToBack = performance.now() - begin

  spinToEdge()
  const rates = []
  for (let i = 0; i < 300; i++) {
    const before = performance.now()
    const [spins, edge] = spinToEdge()
    rates.push(spins / (edge - before))
  }
  rates.sort((a, b) => a - b)
  const spinsPerMs = rates[rates.length >> 1]
  const times = []
  let [, start] = spinToEdge()
  for (let i = 0; i < calls; i++) {
    await call()
    const [spins, edge] = spinToEdge()
    times.push(edge - start - spins / spinsPerMs)
    start = edge
  }
  return { times, backToBack }
`

// One call that streams \`count\` messages of \`size\` bytes into a channel; timed from the call
// to the arrival of the last message.
export const streamScript = `
  const [count, size] = args
  const { invoke, Channel } = window.__PLATFORM__.core
  let received = 0
  let bytes = 0
  let finish
  const finished = new Promise((resolve) => (finish = resolve))
  const channel = new Channel((message) => {
    bytes += message.length
    if (++received === count) finish(performance.now())
  })
  const start = performance.now()
  await invoke("plugin:bench|stream", { onMessage: channel, count, size })
  const end = await finished
  channel.close()
  if (bytes !== count * size) throw new Error("received " + bytes + " bytes, expected " + count * size)
  return { milliseconds: end - start }
`

// Sequential calls of the bench plug-in's "mark", back to back after a warm-up: the shell notes
// each arrival on its own clock, so the gap between two arrivals is one round trip (the answer to
// the page, the page's continuation and the next call) at microsecond resolution. Answers the
// gaps in milliseconds.
export const markScript = `
  const [calls] = args
  const invoke = window.__PLATFORM__.core.invoke
  for (let i = 0; i < 200; i++) await invoke("plugin:bench|mark", {})
  await invoke("plugin:bench|marks", {})
  for (let i = 0; i < calls; i++) await invoke("plugin:bench|mark", {})
  const gaps = await invoke("plugin:bench|marks", {})
  return gaps.map((us) => us / 1000)
`

// Counts the events the page's hub applies until asked again: the proof that the load arrives.
export const countEventsScript = `
  if (window.__benchEvents) {
    const { count, since, stop } = window.__benchEvents
    stop()
    delete window.__benchEvents
    return count / ((performance.now() - since) / 1000)
  }
  const state = { count: 0, since: performance.now() }
  state.stop = window.__LARKSPAN_EVENTS__.listen((_name, payload) => {
    if (payload.type === "standin.bench") state.count++
  })
  window.__benchEvents = state
  return 0
`
