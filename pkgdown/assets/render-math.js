// Typesets the formulas of a page: help pages write inline mathematics as
// \( ... \) and displayed mathematics as $$ ... $$.  Code blocks are left alone.
document.addEventListener("DOMContentLoaded", function () {
  renderMathInElement(document.body, {
    delimiters: [
      {left: "$$", right: "$$", display: true},
      {left: "\\[", right: "\\]", display: true},
      {left: "\\(", right: "\\)", display: false}
    ],
    throwOnError: false
  });
});
