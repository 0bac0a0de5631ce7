// window.__PLATFORM__.opener: links, files and folders with the system's handlers.
;(function () {
  "use strict"
  var invoke = window.__PLATFORM__.core.invoke
  window.__PLATFORM__.opener = {
    openUrl: function (url, openWith) {
      return invoke("plugin:opener|open_url", { url: url, with: openWith === undefined ? null : openWith })
    },
    openPath: function (path, openWith) {
      return invoke("plugin:opener|open_path", { path: path, with: openWith === undefined ? null : openWith })
    },
    revealItemInDir: function (path) {
      return invoke("plugin:opener|reveal_item_in_dir", { paths: Array.isArray(path) ? path : [path] })
    },
  }
})()
