// window.__PLATFORM__.http.fetch: the standard fetch(input, init), carried out by the shell. The
// answer is a real Response whose body is a ReadableStream: on the application's own origin the
// page's own fetch of the shell's body route (the bytes stream natively, once, with the
// transfer's body token); elsewhere pulled from the shell chunk by chunk. A transport failure rejects with TypeError("Failed to fetch: ..."), an abort with an
// "AbortError" DOMException, as the page's own fetch does.
;(function () {
  "use strict"
  var invoke = window.__PLATFORM__.core.invoke
  var NULL_BODY = { 101: 1, 103: 1, 204: 1, 205: 1, 304: 1 }
  // Taken before any page script can replace it.
  var pageFetch = typeof window.fetch === "function" ? window.fetch.bind(window) : null
  var BODY_ORIGIN = "app://localhost"

  function abortError(signal) {
    var reason = signal && signal.reason
    if (reason instanceof DOMException && reason.name === "AbortError") return reason
    return new DOMException("The operation was aborted.", "AbortError")
  }

  function failure(error) {
    return new TypeError("Failed to fetch: " + (error && error.message !== undefined ? error.message : String(error)))
  }

  var fromBase64 =
    typeof Uint8Array.fromBase64 === "function"
      ? function (text) {
          return Uint8Array.fromBase64(text)
        }
      : function (text) {
          var binary = atob(text)
          var bytes = new Uint8Array(binary.length)
          for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i)
          return bytes
        }

  function toBase64(bytes) {
    if (typeof bytes.toBase64 === "function") return bytes.toBase64()
    var parts = []
    for (var i = 0; i < bytes.length; i += 0x8000) parts.push(String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000)))
    return btoa(parts.join(""))
  }

  async function fetch(input, init) {
    var request = new Request(input, init)
    var signal = request.signal
    if (signal.aborted) throw abortError(signal)
    var headers = []
    request.headers.forEach(function (value, name) {
      headers.push([name, value])
    })
    var data = null
    if (request.method !== "GET" && request.method !== "HEAD") {
      var buffer = await request.arrayBuffer()
      if (buffer.byteLength > 0) data = toBase64(new Uint8Array(buffer))
    }
    var config = { method: request.method, url: request.url, headers: headers, data: data }
    if (init && typeof init.connectTimeout === "number") config.connectTimeout = init.connectTimeout
    if (request.redirect === "manual" || request.redirect === "error") config.maxRedirections = 0

    var rid
    try {
      rid = await invoke("plugin:http|fetch", { clientConfig: config })
    } catch (error) {
      throw failure(error)
    }
    var finished = false
    var controllerRef = null
    var inner = null
    function onAbort() {
      if (finished) return
      finished = true
      invoke("plugin:http|fetch_cancel", { rid: rid }).catch(function () {})
      if (inner) inner.abort(abortError(signal))
      if (controllerRef) {
        try {
          controllerRef.error(abortError(signal))
        } catch (ignored) {}
      }
    }
    if (signal.aborted) {
      onAbort()
      throw abortError(signal)
    }
    signal.addEventListener("abort", onAbort)

    var head
    try {
      head = await invoke("plugin:http|fetch_send", { rid: rid })
    } catch (error) {
      signal.removeEventListener("abort", onAbort)
      if (signal.aborted) throw abortError(signal)
      finished = true
      throw failure(error)
    }
    if (signal.aborted) throw abortError(signal)
    if (request.redirect === "error" && head.status >= 300 && head.status < 400) {
      onAbort()
      throw new TypeError("Failed to fetch: redirect refused for " + request.url)
    }

    function done() {
      finished = true
      signal.removeEventListener("abort", onAbort)
    }

    var body = null
    if (!NULL_BODY[head.status] && request.method !== "HEAD") {
      if (typeof head.body === "string") {
        var whole = fromBase64(head.body)
        done()
        body = new ReadableStream({
          start: function (controller) {
            if (whole.length > 0) controller.enqueue(whole)
            controller.close()
          },
        })
      } else if (pageFetch && location.origin === BODY_ORIGIN && typeof head.bodyToken === "string") {
        inner = new AbortController()
        var streamed
        try {
          streamed = await pageFetch(BODY_ORIGIN + "/__platform/http-body/" + rid + "/" + head.bodyToken, {
            signal: inner.signal,
            cache: "no-store",
          })
          if (!streamed.ok) throw new Error("the response body could not be opened")
        } catch (error) {
          if (signal.aborted) throw abortError(signal)
          onAbort()
          done()
          throw failure(error)
        }
        // From here the transfer ends with the body: at its end, on an abort, or when the page
        // drops the stream (the shell cancels the transfer when the pipe closes).
        body = streamed.body
      } else {
        body = new ReadableStream(
          {
            start: function (controller) {
              controllerRef = controller
            },
            pull: function (controller) {
              return invoke("plugin:http|fetch_read_body", { rid: rid }).then(
                function (chunk) {
                  if (chunk.data) controller.enqueue(fromBase64(chunk.data))
                  if (chunk.done) {
                    done()
                    controller.close()
                  }
                },
                function (error) {
                  if (signal.aborted) return
                  done()
                  controller.error(failure(error))
                },
              )
            },
            cancel: function () {
              if (finished) return
              done()
              return invoke("plugin:http|fetch_cancel_body", { rid: rid }).catch(function () {})
            },
          },
          { highWaterMark: 0 },
        )
      }
    } else {
      done()
      invoke("plugin:http|fetch_cancel", { rid: rid }).catch(function () {})
    }
    var status = head.status >= 200 && head.status <= 599 ? head.status : 200
    var response = new Response(body, { status: status, statusText: head.statusText, headers: head.headers })
    Object.defineProperty(response, "url", { value: head.url, configurable: true })
    if (head.status !== status) Object.defineProperty(response, "status", { value: head.status, configurable: true })
    return response
  }

  window.__PLATFORM__.http = { fetch: fetch }
})()
