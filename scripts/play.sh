#!/usr/bin/env bash
# Builds the game and starts it: a window when there is a display, headless otherwise.
# Arguments go to the program (for example --headless, --room 3, --script FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --build build -j "$(nproc)" --target quiltera
exec build/app/quiltera "$@"
