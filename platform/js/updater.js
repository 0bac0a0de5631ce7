// window.__PLATFORM__.updater: check() answers null or an update whose download() and install()
// fetch the signed package and, once its signature verifies, replace the application.
;(function () {
  "use strict"
  var core = window.__PLATFORM__.core
  function Update(info) {
    for (var key in info) this[key] = info[key]
  }
  Update.prototype.download = function (onEvent) {
    return core.invoke("plugin:updater|download", { rid: this.rid, onEvent: new core.Channel(onEvent) })
  }
  Update.prototype.install = function () {
    return core.invoke("plugin:updater|install", { rid: this.rid })
  }
  Update.prototype.downloadAndInstall = function (onEvent) {
    return core.invoke("plugin:updater|download_and_install", { rid: this.rid, onEvent: new core.Channel(onEvent) })
  }
  window.__PLATFORM__.updater = {
    check: function () {
      return core.invoke("plugin:updater|check").then(function (info) {
        return info ? new Update(info) : null
      })
    },
  }
})()
