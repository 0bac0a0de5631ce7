// window.__PLATFORM__.notification: desktop notifications.
;(function () {
  "use strict"
  var invoke = window.__PLATFORM__.core.invoke
  window.__PLATFORM__.notification = {
    isPermissionGranted: function () { return invoke("plugin:notification|is_permission_granted") },
    requestPermission: function () { return invoke("plugin:notification|request_permission") },
    sendNotification: function (options) {
      if (typeof options === "string") options = { title: options }
      return invoke("plugin:notification|notify", { options: { title: options.title || "", body: options.body || "" } })
    },
  }
})()
