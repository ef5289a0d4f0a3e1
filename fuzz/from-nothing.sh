#!/usr/bin/env bash
# How far a target gets from an empty corpus: runs build-san/fuzz/fuzz_NAME on core CORE with
# its dictionary and SEED for SECONDS, noting when its coverage first reaches that of
# fuzz/corpus/NAME (libFuzzer's cov: with -runs=0 over the corpus). An equal count need not be
# the same edges, so at the end each corpus is merged into a copy of the other: "lacks" is how
# many of the corpus's edges the run never reached, "beyond" how many it found that the corpus
# lacks (worth a -merge=1 into it). Prints one line:
#   NAME goal=COV reached=yes|no seconds=S runs=N cov=C share=P% lacks=E beyond=E faults=F corpus=DIR
# The run's own corpus is kept in DIR (under $QE_FUZZ_WORK, default /tmp).
# Usage: fuzz/from-nothing.sh NAME CORE SECONDS SEED
set -uo pipefail
cd "$(dirname "$0")/.."
name=$1 core=$2 seconds=$3 seed=$4
target=build-san/fuzz/fuzz_$name
dict=()
[ -f "fuzz/$name.dict" ] && dict=(-dict="fuzz/$name.dict")
cov_of() { grep -oE 'cov: [0-9]+' | tail -n 1 | cut -d' ' -f2; }

goal=$(taskset -c "$core" "$target" -runs=0 -rss_limit_mb=2048 "fuzz/corpus/$name" 2>&1 | grep -E 'INITED|DONE' | cov_of)
work=$(mktemp -d "${QE_FUZZ_WORK:-/tmp}/from-nothing-$name-XXXXXX")
mkdir -p "$work/corpus"
mkfifo "$work/out"
taskset -c "$core" "$target" -seed="$seed" -max_total_time="$seconds" "${dict[@]}" -timeout=10 \
  -rss_limit_mb=2048 -artifact_prefix="$work/" "$work/corpus" >"$work/out" 2>&1 &
pid=$!
start=$EPOCHREALTIME
reached=no cov=0 runs=0 at=$seconds atRuns=
while IFS= read -r line; do
  printf '%s %s\n' "$(bc <<<"$EPOCHREALTIME - $start")" "$line" >>"$work/log"
  [[ $line =~ ^#([0-9]+).*cov:\ ([0-9]+) ]] || continue
  runs=${BASH_REMATCH[1]} cov=${BASH_REMATCH[2]}
  if [ "$reached" = no ] && [ "$cov" -ge "$goal" ]; then
    reached=yes at=$(bc <<<"scale=0; ($EPOCHREALTIME - $start) / 1") atRuns=$runs
  fi
done <"$work/out"
wait "$pid" 2>/dev/null
status=$?
edges_added() {  # edges of $2 not in $1, merging into a scratch copy of $1
  rm -rf "$work/merge" && mkdir "$work/merge" && cp -r "$1"/. "$work/merge"/
  taskset -c "$core" "$target" -merge=1 -rss_limit_mb=2048 "$work/merge" "$2" 2>&1 |
    grep -oE '[0-9]+ new coverage edges' | cut -d' ' -f1
}
lacks=$(edges_added "$work/corpus" "fuzz/corpus/$name")
beyond=$(edges_added "fuzz/corpus/$name" "$work/corpus")
rm -rf "$work/merge"
# A fault the run found stays beside its corpus (crash-*, leak-*, timeout-*, oom-*).
faults=$(ls "$work" | grep -cE '^(crash|leak|timeout|oom|slow-unit)-' || true)
share=$(bc <<<"scale=1; 100 * $cov / $goal")
echo "$name goal=$goal reached=$reached seconds=$at runs=${atRuns:-$runs} cov=$cov share=$share% lacks=${lacks:-?} beyond=${beyond:-?} faults=$faults status=$status corpus=$work/corpus"
