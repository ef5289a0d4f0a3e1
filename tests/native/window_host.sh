#!/usr/bin/env bash
# The desktop Java host under a virtual display: what its window shows after a number of fixed
# frames must be the headless program's screenshot of the same moment, pixel for pixel.
#   window_host.sh BUILD QUILTERA JAVA CLASSES OUT
# Exits 77 (skipped) without xvfb-run.
set -euo pipefail
build="$1" quiltera="$2" java="$3" classes="$4" out="$5"
root="$(cd "$(dirname "$0")/../.." && pwd)"
command -v xvfb-run >/dev/null || { echo "no xvfb-run: skipped"; exit 77; }
mkdir -p "$out"
status=0
# (size, frames): the title coming in at the design size, and a tall phone's street of the logo.
for run in 768x1024:150 1080x1920:60; do
  size="${run%%:*}" frames="${run##*:}"
  seconds=$(awk "BEGIN { print $frames / 60 }")
  "$quiltera" --headless --size "$size" --seconds "$seconds" --shot "$out/headless-$size.png" >/dev/null
  JAVA="$java" xvfb-run -a -s "-screen 0 1200x2000x24" \
    "$root/scripts/java-host.sh" --build "$build" --size "$size" --frames "$frames" --capture "$out/window-$size.png" >/dev/null
  echo -n "$size after $frames frames: "
  "$java" -cp "$classes" org.quiltera.game.PictureDiff "$out/window-$size.png" "$out/headless-$size.png" || status=1
done
exit $status
