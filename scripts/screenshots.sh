#!/usr/bin/env bash
# Writes screenshots of the splash, the title, the map, the intro and every room at the three
# window shapes the pack is drawn for (3:4, 9:16, 4:3) into build/screenshots/ (or the folder
# given), played headless on the built pack.
#   scripts/screenshots.sh [OUT_DIR]      needs a built tree (cmake --build build)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/screenshots}
game=build/app/quiltera
[ -x "$game" ] || { echo "screenshots: $game is missing; build first" >&2; exit 1; }
mkdir -p "$out"

# name, then the program's options: where to start and how long to play before the shot
screens=(
  "splash   --seconds 0.5"
  "title    --seconds 4"
  "map      --room 5 --seconds 3"
  "intro    --room 0 --seconds 2"
  "makeup   --room 1 --seconds 3"
  "show     --room 2 --seconds 3"
  "spa      --room 3 --seconds 3"
  "dressup  --room 4 --seconds 3"
  "diy      --room 6 --seconds 3"
  "flower   --room 7 --seconds 3"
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
