// Paints the chosen theme before the application's scripts load: the root gets the theme and
// scheme, and a copy of the theme's tokens that the live theme replaces once it applies. Only
// local storage and the media query are read, so the first frame already has the colours.
;(function () {
  try {
    var id = localStorage.getItem("ferncast-theme-id")
    if (!id) return
    var scheme = localStorage.getItem("ferncast-color-scheme") || "system"
    var dark = scheme === "dark" || (scheme === "system" && matchMedia("(prefers-color-scheme: dark)").matches)
    var mode = dark ? "dark" : "light"
    var root = document.documentElement
    root.setAttribute("data-theme", id)
    root.setAttribute("data-color-scheme", mode)
    if (id === "fc-1") return
    var css = localStorage.getItem("ferncast-theme-css-" + id + "-" + mode)
    if (!css) return
    var style = document.createElement("style")
    style.id = "fc-theme-preload"
    style.textContent =
      ":root{color-scheme:" + mode + ";--text-mix-blend-mode:" + (dark ? "plus-lighter" : "multiply") + ";" + css + "}"
    document.head.appendChild(style)
  } catch (_) {}
})()
