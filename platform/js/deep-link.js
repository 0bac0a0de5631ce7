// The deep-link plug-in's page API: the links the application holds now, and a subscription to
// links that arrive later.
;(function () {
  "use strict"
  var platform = window.__PLATFORM__
  platform["deep-link"] = {
    getCurrent: function () {
      return platform.core.invoke("plugin:deep-link|get_current")
    },
    onOpenUrl: function (handler) {
      return platform.event.listen("deep-link://new-url", function (event) {
        handler(event.payload)
      })
    },
  }
})()
