#!/usr/bin/env bash
# Writes screenshots of the splash, the title, the map, the intro and every room at the three
# window shapes the pack is drawn for (3:4, 9:16, 4:3) into build/screenshots/ (or the folder
# given), played headless on the built pack; then the whole play-through's stages (one child from
# the logo to the show, at 768 x 1024) into its playthrough/ folder.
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
