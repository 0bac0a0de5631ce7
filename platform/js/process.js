// window.__PLATFORM__.process: exit(code) and relaunch() of the application.
;(function () {
  "use strict"
  var invoke = window.__PLATFORM__.core.invoke
  window.__PLATFORM__.process = {
    exit: function (code) {
      return invoke("plugin:process|exit", { code: code === undefined ? 0 : code })
    },
    relaunch: function () {
      return invoke("plugin:process|restart")
    },
  }
})()
