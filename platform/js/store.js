// window.__PLATFORM__.store: settings-store files by name.
;(function () {
  var invoke = window.__PLATFORM__.core.invoke
  function call(command, args) {
    return invoke("plugin:store|" + command, args)
  }
  function Store(rid) {
    this.rid = rid
  }
  Store.prototype.get = function (key) {
    return call("get", { rid: this.rid, key: key }).then(function (pair) {
      return pair[1] ? pair[0] : undefined
    })
  }
  Store.prototype.set = function (key, value) {
    return call("set", { rid: this.rid, key: key, value: value === undefined ? null : value })
  }
  ;["delete", "has"].forEach(function (name) {
    Store.prototype[name] = function (key) {
      return call(name, { rid: this.rid, key: key })
    }
  })
  ;["keys", "values", "entries", "length", "clear", "reset", "reload", "save"].forEach(function (name) {
    Store.prototype[name] = function () {
      return call(name, { rid: this.rid })
    }
  })
  window.__PLATFORM__.store = {
    load: function (path) {
      return call("load", { path: path }).then(function (rid) {
        return new Store(rid)
      })
    },
    getStore: function (path) {
      return call("get_store", { path: path }).then(function (rid) {
        return rid === null ? null : new Store(rid)
      })
    },
  }
})()
