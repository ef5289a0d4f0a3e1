#!/usr/bin/env bash
# Writes screenshots of the splash, the title, the map, the intro and every room at the three
# window shapes the pack is drawn for (3:4, 9:16, 4:3) into build/screenshots/ (or the folder
# given), played headless on the built pack; then the whole play-through's stages (one child from
# the logo to the show, at 768 x 1024) into its playthrough/ folder.
#   scripts/screenshots.sh [OUT_DIR]      needs a built tree (cmake --build build)
#   scripts/screenshots.sh --docs [OUT_DIR]
#       as above, then writes the README's pictures (docs/images/, 288 x 384) from the 768 x 1024
#       shots and the play-through's stages (gdk-pixbuf-thumbnailer, Debian's libgdk-pixbuf2.0-bin).
#   scripts/screenshots.sh --window [OUT_DIR] [ROOM]
#       plays ROOM (default 8) in a real window under Xvfb for a few seconds, takes a picture of
#       the window and looks for the headless frame it matches (Debian's xvfb, x11-apps and
#       imagemagick); says how far apart the two are.
set -euo pipefail
cd "$(dirname "$0")/.."
window=0 docs=0
if [ "${1:-}" = "--window" ]; then window=1; shift; fi
if [ "${1:-}" = "--docs" ]; then docs=1; shift; fi
out=${1:-build/screenshots}
game=build/app/quiltera
[ -x "$game" ] || { echo "screenshots: $game is missing; build first" >&2; exit 1; }
mkdir -p "$out"

if [ "$window" = 1 ]; then
  room=${2:-8}
  for tool in Xvfb xwd xwininfo /usr/bin/convert /usr/bin/compare; do
    command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (apt-get install xvfb x11-apps imagemagick)" >&2; exit 1; }
  done
  dir="$out/window" && rm -rf "$dir" && mkdir -p "$dir/frames"
  display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 1024x1280x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null || true' EXIT
  sleep 1
  DISPLAY=$display "$game" --room "$room" --seed 1 --seconds 8 >"$dir/game.log" 2>&1 &
  play=$!
  sleep 5
  id=$(DISPLAY=$display xwininfo -root -tree | awk '/"Quiltera"/ {print $1; exit}')
  [ -n "$id" ] || { echo "screenshots: no window appeared; see $dir/game.log" >&2; exit 1; }
  DISPLAY=$display xwd -id "$id" -silent >"$dir/window.xwd"
  wait $play
  /usr/bin/convert "$dir/window.xwd" "$dir/window.png"
  # The window's clock is the wall's: compare with every headless frame from 3.5 s to 7 s. Both
  # take one seed (a window would pick a fresh one).
  { echo "wait 3.5"; for i in $(seq -w 0 209); do echo "shot f$i.png"; echo "wait 0.0167"; done; } >"$dir/frames/frames.txt"
  program="$PWD/$game"
  (cd "$dir/frames" && "$program" --headless --room "$room" --seed 1 --script frames.txt >/dev/null 2>&1)
  best="" least=""
  for frame in "$dir"/frames/f*.png; do
    n=$(/usr/bin/compare -metric AE -fuzz 2% "$dir/window.png" "$frame" null: 2>&1 || true)
    n=${n%%.*}
    [[ "$n" =~ ^[0-9]+$ ]] || continue
    if [ -z "$least" ] || [ "$n" -lt "$least" ]; then least=$n best=$frame; fi
  done
  [ -n "$best" ] || { echo "screenshots: the window picture matches no headless frame in size" >&2; exit 1; }
  peak=$(/usr/bin/compare -metric PAE "$dir/window.png" "$best" null: 2>&1 || true)
  echo "screenshots: the window ($dir/window.png) is headless frame $(basename "$best"):" \
       "$least pixels differ by more than 2 %, the largest difference is $peak"
  exit 0
fi

# name, then the program's options: where to start and how long to play before the shot, each
# at a moment that shows the room: its bubble slid in and read, the show once the carriage
# has driven in (3 s) and the princess has faded in (3 s more).
screens=(
  "splash   --seconds 0.5"
  "title    --seconds 4"
  "map      --room 5 --seconds 3"
  "intro    --room 0 --seconds 4"
  "makeup   --room 1 --seconds 3"
  "show     --room 2 --seconds 7"
  "spa      --room 3 --seconds 3"
  "dressup  --room 4 --seconds 3"
  "diy      --room 6 --seconds 3"
  "flower   --room 7 --seconds 5"
  "carriage --room 8 --seconds 3"
)
sizes=(768x1024 1080x1920 2048x1536)

jobs=()
for size in "${sizes[@]}"; do
  for screen in "${screens[@]}"; do
    read -r name options <<<"$screen"
    jobs+=("$game --headless --size $size $options --seed 1 --shot $out/${name}_$size.png")
  done
done
printf '%s\n' "${jobs[@]}" | xargs -P "${SHOT_JOBS:-4}" -I{} sh -c '{} >/dev/null 2>&1 || echo "screenshots: failed: {}" >&2'
echo "screenshots: $(ls "$out"/*.png | wc -l) pictures in $out"

# The play-through writes its shots (and dumps) beside it; its photo goes to a folder of its own,
# not to the user's pictures.
walk="$out/playthrough"
rm -rf "$walk" && mkdir -p "$walk"
script="$PWD/tests/e2e/scenarios/playthrough.txt" program="$PWD/$game"
if (cd "$walk" && XDG_PICTURES_DIR="$PWD/album" "$program" --headless --script "$script" >playthrough.log 2>&1); then
  rm -f "$walk"/*.json
  echo "screenshots: $(ls "$walk"/*.png | wc -l) play-through pictures in $walk"
else
  echo "screenshots: the play-through failed; see $walk/playthrough.log" >&2
  exit 1
fi

if [ "$docs" = 1 ]; then
  command -v gdk-pixbuf-thumbnailer >/dev/null || { echo "screenshots: gdk-pixbuf-thumbnailer is missing (apt-get install libgdk-pixbuf2.0-bin)" >&2; exit 1; }
  # README picture, then the shot it is made from
  for pair in "title $out/title_768x1024.png" "map $out/map_768x1024.png" "spa $walk/11_spa_mask.png" \
              "makeup $walk/14_makeup_done.png" "show $walk/21_show.png"; do
    read -r name from <<<"$pair"
    gdk-pixbuf-thumbnailer -s 384 "$from" "docs/images/$name.png"
  done
  echo "screenshots: the README's pictures in docs/images"
fi
