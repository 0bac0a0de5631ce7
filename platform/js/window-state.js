// The window-state plug-in's page API: save and restore window placements.
;(function () {
  "use strict"
  var platform = window.__PLATFORM__
  var StateFlags = Object.freeze({ SIZE: 1, POSITION: 2, MAXIMIZED: 4, VISIBLE: 8, DECORATIONS: 16, FULLSCREEN: 32, ALL: 63 })
  platform["window-state"] = {
    StateFlags: StateFlags,
    filename: function () {
      return platform.core.invoke("plugin:window-state|filename")
    },
    saveWindowState: function (flags) {
      return platform.core.invoke("plugin:window-state|save_window_state", { flags: flags === undefined ? StateFlags.ALL : flags })
    },
    restoreState: function (label, flags) {
      return platform.core.invoke("plugin:window-state|restore_state", { label: label, flags: flags === undefined ? StateFlags.ALL : flags })
    },
  }
})()
