// Paints the stored colour scheme before the application's scripts load, so the first frame
// does not flash the wrong background.
;(function () {
  try {
    var scheme = localStorage.getItem("larkspan-color-scheme")
    var dark = scheme ? scheme === "dark" : matchMedia("(prefers-color-scheme: dark)").matches
    document.documentElement.dataset.colorScheme = dark ? "dark" : "light"
  } catch (_) {}
})()
