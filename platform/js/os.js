// window.__PLATFORM__.os: facts about the running system, each a promise.
;(function () {
  "use strict"
  var invoke = window.__PLATFORM__.core.invoke
  function ask(command) {
    return function () {
      return invoke("plugin:os|" + command)
    }
  }
  window.__PLATFORM__.os = {
    type: ask("os_type"),
    platform: ask("platform"),
    arch: ask("arch"),
    family: ask("family"),
    version: ask("version"),
    locale: ask("locale"),
    exeExtension: ask("exe_extension"),
  }
})()
