(function () {
  try {
    var table = APPEARANCE_VALUES;
    var stored = localStorage.getItem("tw-appearance");
    var record = JSON.parse(stored === null ? "{}" : stored);
    var pick = function (key) {
      var value = record[key];
      return table[key].values.indexOf(value) >= 0 ? value : table[key].fallback;
    };
    var lang = pick("lang");
    var root = document.documentElement;
    root.setAttribute("data-theme", pick("theme"));
    root.setAttribute("data-accent", pick("accent"));
    root.setAttribute("data-text", pick("text"));
    root.setAttribute("data-motion", record.reduceMotion === true ? "reduced" : "full");
    root.setAttribute("lang", lang);
    root.setAttribute("dir", lang === "ar" ? "rtl" : "ltr");
  } catch (ignored) {}
})();
