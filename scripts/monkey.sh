#!/usr/bin/env bash
# The monkey: random gestures of a child's fingers played through the sanitizer build of the
# program, from the start and from every room at three window sizes; it stops at the first
# failing run and shrinks it to a short repro (out/monkey/repro.txt).
#   monkey.sh                      a bounded pass: 120 runs of 200 gestures, seed 1
#   monkey.sh --runs 3000 --gestures 300 --seed 7   a long run (any option of qt_monkey)
# QE_MONKEY_BUILD picks another build folder (default build-san), QE_MONKEY_JOBS how many runs
# play side by side (default: one a core).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${QE_MONKEY_BUILD:-build-san}"
if [ ! -f "$build/build.ninja" ]; then
  bash scripts/setup.sh --san
fi
cmake --build "$build" -j "$(nproc)" --target quiltera qt_monkey >/dev/null
# The sanitizers stop the program at their first report; a leak at exit is a report too.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec "$build/tests/e2e/qt_monkey" --program "$build/app/quiltera" --jobs "${QE_MONKEY_JOBS:-$(nproc)}" \
  --runs 120 --gestures 200 --seed 1 "$@"
