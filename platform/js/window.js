// window.__PLATFORM__.window.getCurrent(): the page's own window, whose methods call the shell's
// "window" module; window.__PLATFORM__.webview.setZoom(factor) sets the page's zoom.
;(function () {
  "use strict"
  var api = window.__PLATFORM__
  var invoke = api.core.invoke

  function windowHandle(label) {
    function call(command, extra) {
      var args = { label: label }
      if (extra) for (var key in extra) args[key] = extra[key]
      return invoke("plugin:window|" + command, args)
    }
    return {
      label: label,
      isFocused: function () { return call("is_focused") },
      isMaximized: function () { return call("is_maximized") },
      isMinimized: function () { return call("is_minimized") },
      isVisible: function () { return call("is_visible") },
      isFullscreen: function () { return call("is_fullscreen") },
      show: function () { return call("show") },
      unminimize: function () { return call("unminimize") },
      setFocus: function () { return call("set_focus") },
      startDragging: function () { return call("start_dragging") },
      toggleMaximize: function () { return call("toggle_maximize") },
      internalToggleMaximize: function () { return call("internal_toggle_maximize") },
      maximize: function () { return call("maximize") },
      minimize: function () { return call("minimize") },
      close: function () { return call("close") },
      setTheme: function (theme) { return call("set_theme", { value: theme === undefined ? null : theme }) },
      theme: function () { return call("theme") },
      title: function () { return call("title") },
      innerSize: function () { return call("inner_size") },
      outerSize: function () { return call("outer_size") },
      scaleFactor: function () { return call("scale_factor") },
      setSize: function (size) { return call("set_size", { value: size }) },
    }
  }

  api.window.getCurrent = function () {
    return windowHandle(api.window.label)
  }
  api.window.getCurrentWindow = api.window.getCurrent
  api.webview = {
    setZoom: function (factor) {
      return invoke("plugin:webview|set_webview_zoom", { value: factor })
    },
  }
})()
