// Tells the start-up benchmark's driver that the page has painted: two animation frames after
// the application's entry module ran, the first frame with its content is on screen. The port
// comes from "#port=N" (file:// loads) or is the fixed one the driver listens on.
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
