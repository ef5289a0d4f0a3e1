#!/usr/bin/env bash
# scripts/check-tree.sh on a scratch repository: accepted trees beside refused ones.
#   check_tree.sh CHECK_TREE_SCRIPT
set -euo pipefail
check=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
git init -q .
mkdir -p game fuzz/corpus/png tests/data
echo "# x" > README.md
echo "int x;" > game/x.cpp
printf '/build/\n' > .gitignore
git add -A

expect() {  # expect STATUS WORDS...: the check's status and a word its output must hold
  local want=$1 says=$2 got=0 out
  out=$(bash "$check" "$scratch" 2>&1) || got=$?
  if [ "$got" != "$want" ] || [[ "$out" != *"$says"* ]]; then
    echo "FAIL ($3): status $got, want $want; output: $out"
    exit 1
  fi
}

expect 0 "holds only what belongs" "a clean tree"
head -c 2000000 /dev/zero > fuzz/corpus/png/big.png
head -c 2000000 /dev/zero > tests/data/big.png
mkdir -p build && head -c 2000000 /dev/zero > build/ignored.bin
expect 0 "holds only what belongs" "large files where they belong, an ignored build"
head -c 1048576 /dev/zero > game/exactly.bin
expect 0 "holds only what belongs" "1 MiB exactly"
head -c 1048577 /dev/zero > game/capture.bin
expect 1 "\"game/capture.bin\" is 1024 KiB" "a large new file"
git add game/capture.bin
expect 1 "game/capture.bin" "a large tracked file"
git rm -q --cached game/capture.bin && rm game/capture.bin
echo "notes" > notes.txt
expect 1 "\"notes.txt\" is none of them" "a stray root file"
rm notes.txt
mkdir -p hl2 && echo x > hl2/frame1.png && git add hl2
expect 1 "\"hl2\" is none of them" "a stray root folder"
git rm -rq --cached hl2 && rm -rf hl2
expect 0 "holds only what belongs" "clean again"
echo "check_tree: all cases behave"
