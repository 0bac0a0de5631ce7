// window.__PLATFORM__["clipboard-manager"].readImage(): null, or the clipboard's image with
// rgba() (Uint8Array, 4 bytes a pixel) and size() ({width, height}).
;(function () {
  "use strict"
  var invoke = window.__PLATFORM__.core.invoke
  function decode(text) {
    if (typeof Uint8Array.fromBase64 === "function") return Uint8Array.fromBase64(text)
    var binary = atob(text)
    var bytes = new Uint8Array(binary.length)
    for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i)
    return bytes
  }
  window.__PLATFORM__["clipboard-manager"] = {
    readImage: function () {
      return invoke("plugin:clipboard-manager|read_image").then(function (image) {
        if (!image) return null
        var bytes = decode(image.rgba)
        return {
          rgba: function () { return Promise.resolve(bytes) },
          size: function () { return Promise.resolve({ width: image.width, height: image.height }) },
        }
      })
    },
  }
})()
