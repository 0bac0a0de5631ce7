// Tells the start-up benchmark's driver when the shell answered `await_initialization`. A classic
// script at the top of the head, so its call goes out before the entry module's own; every caller
// gets the same answer. Does nothing outside the shell (MiniBrowser has no platform API).
;(function () {
  var core = window.__PLATFORM__ && window.__PLATFORM__.core
  if (!core) return
  // The same port as bench-beacon.js.
  var port = (/port=(\d+)/.exec(location.hash) || [])[1] || 47613
  function report(ok, answer) {
    var body = JSON.stringify({ ready: performance.now(), ok: ok, answer: answer })
    fetch("http://127.0.0.1:" + port + "/ready", { method: "POST", mode: "no-cors", body: body }).catch(function () {})
  }
  core.invoke("await_initialization", { events: new core.Channel(function () {}) }).then(
    function (answer) {
      report(true, answer)
    },
    function (error) {
      report(false, String(error))
    },
  )
})()
