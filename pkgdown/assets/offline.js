// The pages load a few helpers from the network (headroom, the table of
// contents, clipboard, search).  Read without a network, from disk, say,
// the page's own script would stop at the first one missing; these
// stand-ins, each defined only where the real one did not load, keep it
// going: a table of contents built from the headings, and no-ops for the
// rest (search and copy buttons then stay off).
(function ($) {
  if (!$) return;
  if (!$.fn.headroom) $.fn.headroom = function () { return this; };
  if (!$.fn.autocomplete) $.fn.autocomplete = function () { return this; };
  if (typeof window.ClipboardJS === "undefined")
    window.ClipboardJS = { isSupported: function () { return false; } };
  if (typeof window.Mark === "undefined")
    window.Mark = function () { this.mark = function () {}; };
  if (typeof window.Toc === "undefined") {
    window.Toc = {
      init: function (opts) {
        var $nav = opts.$nav;
        if (!$nav.length) return;
        var $list = $('<ul class="nav nav-pills flex-column"></ul>');
        opts.$scope.filter("h2").each(function () {
          var $h = $(this);
          if (!this.id || $h.is("[data-toc-skip]")) return;
          var text = $h.clone().children(".anchor").remove().end().text().trim();
          $list.append($('<li class="nav-item"></li>').append(
            $('<a class="nav-link"></a>').attr("href", "#" + this.id).text(text)));
        });
        $nav.append($list);
      }
    };
  }
})(window.jQuery);
