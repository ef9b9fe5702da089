#!/usr/bin/env bash
# Screenshots of the built site's home page, reference index, a reference
# page with formulas and the first article, taken in headless Chromium; then
# every reference page and article is loaded again and its DOM checked for
# formulas left as raw TeX.  Usage: screenshot.sh SITE OUT
set -euo pipefail
site=$(realpath "$1"); out=$2
mkdir -p "$out"
browser=${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
[ -n "$browser" ] || { echo "no chromium on PATH (set CHROMIUM)" >&2; exit 1; }
flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --hide-scrollbars --window-size=1280,1600)
# Chromium refuses to run as root inside its sandbox
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
profile=$(mktemp -d); trap 'rm -rf "$profile"' EXIT
article=$(ls "$site"/articles/*.html | grep -v '/index.html$' | head -1)
for page in "home:$site/index.html" "reference:$site/reference/index.html" \
            "formulas:$site/reference/lp_index.html" "article:$article"; do
  name=${page%%:*}; file=${page#*:}
  timeout 60 "$browser" "${flags[@]}" --user-data-dir="$profile" \
    --screenshot="$out/$name.png" "file://$file" >/dev/null 2>&1
  echo "$out/$name.png"
done

# the DOM after the page's scripts have run, one file per page
dom="$out/dom"; rm -rf "$dom"; mkdir -p "$dom"
for file in "$site"/reference/*.html "$site"/articles/*.html; do
  name=$(basename "$(dirname "$file")")-$(basename "$file")
  timeout 60 "$browser" "${flags[@]}" --user-data-dir="$profile" --virtual-time-budget=5000 \
    --dump-dom "file://$file" > "$dom/$name" 2>/dev/null
done
Rscript "$(dirname "$0")/check-math.R" "$dom"
