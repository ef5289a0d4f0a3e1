#!/usr/bin/env bash
# Checks the tree, builds everything and runs every test: the main build, then the sanitizer
# build with the bounded fuzz and monkey runs, then a short benchmark pass so the benchmarks are
# known to run.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "== tree"
bash scripts/check-tree.sh
bash scripts/setup.sh --san
jobs=$(nproc)

echo "== main build"
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 300

echo "== sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer)"
cmake --build build-san -j "$jobs"
# Leak checking is on by default; a test program that embeds a JVM turns it off for itself.
UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-san -j "$jobs" --output-on-failure --timeout 600

echo "== fuzz (bounded)"
# Each target runs a fixed number of inputs from a fixed seed, with no clock: a slow or loaded
# machine takes longer but tries as many inputs, so a failure here reruns the same way. The counts
# keep each target to about 15 s on one core of a quick machine (targets differ two hundredfold in
# inputs a second). With address randomisation off (setarch -R) a rerun tries the same inputs in
# the same order; the deployment target, whose scratch folder has a fresh name each run, may drift
# from it a little. QE_FUZZ_RUNS sets one count for all, QE_FUZZ_SEED=0 picks a fresh seed;
# QE_FUZZ_SECONDS adds a time cap for exploring, and then the clock, not the count, ends a target.
# Each target gets its dictionary (fuzz/NAME.dict), whose words its custom mutator uses too.
runs_for() {
  case "$1" in
    fuzz_png) echo 150000 ;;
    fuzz_scenario|fuzz_atlas) echo 100000 ;;
    fuzz_jpeg) echo 30000 ;;
    # A document parsed, changed and written back each input (fuzz/Structured.h).
    fuzz_layout|fuzz_skeleton) echo 35000 ;;
    fuzz_particle|fuzz_progress|fuzz_deployment) echo 30000 ;;
    fuzz_spritesheet) echo 25000 ;;
    fuzz_svg) echo 12000 ;;     # a drawing rendered a run
    fuzz_manifest) echo 3000 ;; # a pack written and cleaned a run
    fuzz_wav) echo 2000 ;;      # the mixer opens a device's worth of sound a run
    *) echo 50000 ;;
  esac
}
fixed=()
setarch "$(uname -m)" -R true 2>/dev/null && fixed=(setarch "$(uname -m)" -R)
for target in build-san/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="fuzz/corpus/${name#fuzz_}"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  runs="${QE_FUZZ_RUNS:-$(runs_for "$name")}"
  clock=()
  [ -n "${QE_FUZZ_SECONDS:-}" ] && clock=(-max_total_time="$QE_FUZZ_SECONDS")
  dict=()
  [ -f "fuzz/${name#fuzz_}.dict" ] && dict=(-dict="fuzz/${name#fuzz_}.dict")
  echo "-- $name ($runs runs)"
  log="$work.log"
  if ! "${fixed[@]}" "$target" -seed="${QE_FUZZ_SEED:-1}" -runs="$runs" "${clock[@]}" "${dict[@]}" \
       -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$work-" "$work" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "$name failed: its log ends above"
    exit 1
  fi
  tail -n 1 "$log"
  rm -rf "$work" "$log"
done

echo "== monkey (bounded: fixed seed and run count)"
bash scripts/monkey.sh

echo "== benchmarks (short pass)"
for bench in $(find build/bench -type f -name 'bench_*' -perm -u+x | sort); do
  "$bench" --benchmark_min_time=0.05 2>&1 | tail -n +1
done
# The title in a real window, briefly: the script runs (its figures want the default span).
bash bench/window-idle.sh --settle 3 --span 2
echo "== all tests passed"
