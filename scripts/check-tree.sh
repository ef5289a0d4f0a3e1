#!/usr/bin/env bash
# Checks what the repository holds (tracked files and new ones not ignored), so that a debugging
# capture or a stray file is caught before it is committed:
#   - no file over 1 MiB outside the places that need large files (fuzz inputs, test fixtures);
#   - nothing at the root but the project's own folders and files.
#   scripts/check-tree.sh [TREE]     TREE: a git work tree (default: this repository)
set -euo pipefail
tree=${1:-"$(dirname "$0")/.."}
cd "$tree"
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "check-tree: $PWD is not a git work tree; nothing checked"
  exit 0
fi
cd "$(git rev-parse --show-toplevel)"

limit=$((1024 * 1024))
# Where large files belong: decoder inputs that must be large to reach their limits, and fixtures.
large_ok=(fuzz/corpus/ tests/data/)
# The root as the project's layout has it.
root_ok=(.ci .gitignore CMakeLists.txt README.md app assets bench docs engine fuzz game scripts tests)

status=0
while IFS=$'\t' read -r -d '' size file; do
  top=${file%%/*}
  known=0
  for name in "${root_ok[@]}"; do [ "$top" = "$name" ] && known=1 && break; done
  if [ "$known" = 0 ]; then
    echo "check-tree: \"$file\": the root holds only ${root_ok[*]}; \"$top\" is none of them"
    status=1
  fi
  if [ "$size" -gt "$limit" ]; then
    allowed=0
    for place in "${large_ok[@]}"; do [[ "$file" == "$place"* ]] && allowed=1; done
    if [ "$allowed" = 0 ]; then
      echo "check-tree: \"$file\" is $((size / 1024)) KiB; files over 1 MiB go only in ${large_ok[*]}"
      status=1
    fi
  fi
# A file deleted in the work tree but still in the index has nothing to stat: left out.
done < <(git ls-files -z --cached --others --exclude-standard | xargs -0 -r stat --printf '%s\t%n\0' 2>/dev/null || true)
[ "$status" = 0 ] && echo "check-tree: the tree holds only what belongs in it"
exit "$status"
