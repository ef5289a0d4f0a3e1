#!/usr/bin/env bash
# Installs what building and playing need, builds the game and starts it: a window when there
# is a display, headless otherwise. The test tools are scripts/test.sh's.
# Arguments go to the program (for example --headless, --room spa, --script FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --play
cmake --build build -j "$(nproc)" --target quiltera
exec build/app/quiltera "$@"
