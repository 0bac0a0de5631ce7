// The platform's page API. Installed at document start in the application's own top-level page;
// the launch token below is known only to this closure, and the shell drops any message without it.
;(function () {
  "use strict"
  if (window.__PLATFORM__) return
  var token = "__PLATFORM_IPC_TOKEN__"
  var label = "__PLATFORM_WINDOW_LABEL__"
  var post = window.webkit.messageHandlers.platform.postMessage.bind(window.webkit.messageHandlers.platform)
  var nextId = 1
  var pending = new Map()
  var channels = new Map()
  var listeners = new Map()
  var nextListener = 1

  function send(command, args) {
    return new Promise(function (resolve, reject) {
      var id = nextId++
      pending.set(id, { resolve: resolve, reject: reject })
      var message
      try {
        message = JSON.stringify({ token: token, id: id, cmd: command, args: args === undefined ? {} : args })
      } catch (error) {
        pending.delete(id)
        reject(String(error))
        return
      }
      post(message)
    })
  }

  function Channel(onmessage) {
    this.id = nextId++
    this.onmessage = onmessage || function () {}
    channels.set(this.id, this)
  }
  Channel.prototype.toJSON = function () {
    return { $channel: this.id }
  }
  Channel.prototype.close = function () {
    channels.delete(this.id)
  }

  function dispatchEvent(name, payload, id) {
    var set = listeners.get(name)
    if (!set) return
    set.forEach(function (entry, key) {
      if (entry.once) set.delete(key)
      try {
        entry.handler({ event: name, id: id, payload: payload })
      } catch (error) {
        console.error(error)
      }
    })
  }

  function addListener(name, handler, options, once) {
    var target = options && options.target
    if (target && target !== label) return Promise.resolve(function () {})
    var key = nextListener++
    if (!listeners.has(name)) listeners.set(name, new Map())
    listeners.get(name).set(key, { handler: handler, once: once })
    return send("plugin:event|listen", { event: name, handler: key }).then(
      function () {
        return function () {
          var set = listeners.get(name)
          if (set) set.delete(key)
        }
      },
      function (error) {
        listeners.get(name).delete(key)
        throw error
      },
    )
  }

  var ipc = {
    settle: function (id, ok, value) {
      var entry = pending.get(id)
      if (!entry) return
      pending.delete(id)
      if (ok) entry.resolve(value)
      else entry.reject(value)
    },
    channel: function (id, message) {
      var channel = channels.get(id)
      if (channel) channel.onmessage(message)
    },
    event: function (name, payload, id) {
      dispatchEvent(name, payload, id)
    },
  }
  Object.defineProperty(window, "__PLATFORM_IPC__", { value: Object.freeze(ipc), writable: false, configurable: false })

  var api = {
    core: {
      invoke: send,
      Channel: Channel,
      isReady: function () {
        return true
      },
    },
    event: {
      listen: function (name, handler, options) {
        return addListener(name, handler, options, false)
      },
      once: function (name, handler, options) {
        return addListener(name, handler, options, true)
      },
      emit: function (name, payload) {
        return send("plugin:event|emit", { event: name, payload: payload === undefined ? null : payload })
      },
      emitTo: function (target, name, payload) {
        return send("plugin:event|emit_to", { target: target, event: name, payload: payload === undefined ? null : payload })
      },
    },
    window: {
      label: label,
    },
  }
  Object.defineProperty(window, "__PLATFORM__", { value: api, writable: false, configurable: false })
})()
