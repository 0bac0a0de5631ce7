// window.__PLATFORM__.dialog: native file choosers and message dialogs.
;(function () {
  "use strict"
  var invoke = window.__PLATFORM__.core.invoke
  function opts(options) {
    if (typeof options === "string") return { title: options }
    return options || {}
  }
  function message(command) {
    return function (text, options) {
      var o = opts(options)
      return invoke("plugin:dialog|" + command, {
        message: String(text), title: o.title || null, kind: o.kind || null,
        okButtonLabel: o.okLabel || null, cancelButtonLabel: o.cancelLabel || null,
        yesButtonLabel: o.yesLabel || o.okLabel || null, noButtonLabel: o.noLabel || o.cancelLabel || null,
      })
    }
  }
  window.__PLATFORM__.dialog = {
    open: function (options) { return invoke("plugin:dialog|open", { options: options || {} }) },
    save: function (options) { return invoke("plugin:dialog|save", { options: options || {} }) },
    message: message("message"),
    ask: message("ask"),
    confirm: message("confirm"),
  }
})()
