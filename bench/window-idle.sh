#!/usr/bin/env bash
# The share of a core a screen takes in a real window: the program in a private Xvfb at a
# window size, the game pinned to one core and the X server to another (when there are two),
# its CPU time read from /proc over a span after the screen has settled. Without --room it is
# the title (the logo splash comes first and is waited out).
#   window-idle.sh [--size WxH] [--room ROOM] [--settle S] [--span S] [--runs N] [--build DIR]
# defaults: 2048x1536, the title, 5 s to settle, 20 s measured, 1 run, the build in build/.
# Each run prints the share and the program's own line on drawing, upload and present
# (--time-frames). Needs Debian's xvfb (scripts/setup.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
size=2048x1536 room=() settle=5 span=20 runs=1 build=build
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size="$2"; shift 2 ;;
    --room) room=(--room "$2"); shift 2 ;;
    --settle) settle="$2"; shift 2 ;;
    --span) span="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    *) echo "window-idle: unknown option $1" >&2; exit 2 ;;
  esac
done
for number in "$settle" "$span" "$runs"; do
  [[ "$number" =~ ^[0-9]+$ ]] || { echo "window-idle: $number is not a whole number" >&2; exit 2; }
done
[[ "$size" =~ ^[0-9]+x[0-9]+$ ]] || { echo "window-idle: --size wants WxH" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "window-idle: Xvfb is missing (apt-get install xvfb)" >&2; exit 1; }
program=$(realpath "$build/app/quiltera")
[ -x "$program" ] || { echo "window-idle: no $build/app/quiltera (build it first)" >&2; exit 1; }

# The first two cores this may use: the game on one, the X server on the other.
read -r game_core x_core < <(python3 -c 'import os; c = sorted(os.sched_getaffinity(0)); print(c[0], c[1] if len(c) > 1 else c[0])')
work=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
w=${size%x*} h=${size#*x}
exec 3>"$work/display"
taskset -c "$x_core" Xvfb -displayfd 3 -screen 0 "$((w + 64))x$((h + 64))x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "window-idle: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
display=":$(head -n 1 "$work/display")"
ticks=$(getconf CLK_TCK)
for run in $(seq "$runs"); do
  HOME="$work" DISPLAY="$display" taskset -c "$game_core" "$program" --size "$size" "${room[@]}" \
    --seconds "$((settle + span + 2))" --time-frames >"$work/run.txt" 2>&1 &
  game=$!
  sleep "$settle"
  before=$(awk '{print $14 + $15}' "/proc/$game/stat")
  sleep "$span"
  after=$(awk '{print $14 + $15}' "/proc/$game/stat")
  wait "$game" || { echo "window-idle: the program failed" >&2; cat "$work/run.txt" >&2; exit 1; }
  awk -v r="$run" -v b="$before" -v a="$after" -v t="$ticks" -v s="$span" \
    'BEGIN { printf "run %d: %.1f %% of a core over %d s\n", r, 100 * (a - b) / (t * s), s }'
  grep -E "frames:" "$work/run.txt" || true
done
