// Tells the start-up benchmarks' drivers that the page has painted: two animation frames after
// the application's entry module ran, the first frame with its content is on screen; and, for the
// home-ready benchmark, two frames after the home page first lists a project. The port comes
// from "#port=N" (file:// loads) or is the fixed one the driver listens on.
const kDefaultPort = 47613
const port = /port=(\d+)/.exec(location.hash)?.[1] ?? kDefaultPort
requestAnimationFrame(() =>
  requestAnimationFrame(() => {
    // Whether the application's entry rendered: a failed module load would paint an empty page.
    const rendered = (document.getElementById("root")?.childElementCount ?? 0) > 0
    const body = JSON.stringify({ painted: performance.now(), rendered })
    fetch(`http://127.0.0.1:${port}/painted`, { method: "POST", mode: "no-cors", body }).catch(() => {})
  }),
)

// The home page's first project row: a mutation observer sees it inserted; two frames later it is
// on screen.
const homeListed = () => document.querySelector("[data-component=home] [data-slot=home-project]") !== null
const watcher = new MutationObserver(() => {
  if (!homeListed()) return
  watcher.disconnect()
  requestAnimationFrame(() =>
    requestAnimationFrame(() => {
      const rows = document.querySelectorAll("[data-slot=home-project]").length
      const body = JSON.stringify({ listed: performance.now(), rows })
      fetch(`http://127.0.0.1:${port}/home`, { method: "POST", mode: "no-cors", body }).catch(() => {})
    }),
  )
})
watcher.observe(document.documentElement, { childList: true, subtree: true })
