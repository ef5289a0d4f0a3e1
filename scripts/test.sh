#!/usr/bin/env bash
# Builds everything and runs every test: the main build, then the sanitizer build with the
# bounded fuzz and monkey runs, then a short benchmark pass so the benchmarks are known to run.
set -euo pipefail
cd "$(dirname "$0")/.."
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
for target in build-san/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="fuzz/corpus/${name#fuzz_}"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  echo "-- $name"
  # A fixed seed and run count make a failure here one that reruns the same way; longer
  # exploring runs are for the developer (QE_FUZZ_SEED=0 picks a fresh seed).
  log="$work.log"
  if ! "$target" -seed="${QE_FUZZ_SEED:-1}" -runs="${QE_FUZZ_RUNS:-150000}" -max_total_time="${QE_FUZZ_SECONDS:-30}" \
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
echo "== all tests passed"
