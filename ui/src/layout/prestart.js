(function () {
  try {
    var stored = localStorage.getItem("tw-appearance");
    var record = JSON.parse(stored === null ? "{}" : stored);
    var pick = function (key, allowed, fallback) {
      var value = record[key];
      return allowed.indexOf(value) >= 0 ? value : fallback;
    };
    var theme = pick("theme", ["vault", "daylight", "auto"], "vault");
    var accent = pick("accent", ["mint", "sky", "violet", "coral", "amber"], "mint");
    var text = pick("text", ["small", "default", "large", "larger"], "default");
    var lang = pick("lang", ["en", "ar"], "en");
    var motion = record.reduceMotion === true ? "reduced" : "full";
    var root = document.documentElement;
    root.setAttribute("data-theme", theme);
    root.setAttribute("data-accent", accent);
    root.setAttribute("data-text", text);
    root.setAttribute("data-motion", motion);
    root.setAttribute("lang", lang);
    root.setAttribute("dir", lang === "ar" ? "rtl" : "ltr");
  } catch (ignored) {}
})();
