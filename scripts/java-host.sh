#!/usr/bin/env bash
# Plays the game in a plain-JDK window through libquiltera alone: the library is all a host needs.
#   scripts/java-host.sh [--build DIR] [WindowHost options: --size WxH, --data DIR, --frames N --capture FILE]
# DIR is the build tree holding libquiltera.so and the pack (default build/). The window's Java
# classes (app/native/java) are compiled into DIR/java-host when they are missing or older.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
if [ "${1:-}" = "--build" ]; then
  build="$(cd "$2" && pwd)"
  shift 2
fi
library="$build/app/native/libquiltera.so"
pack="$build/pack"
if [ ! -f "$library" ] || [ ! -d "$pack" ]; then
  echo "java-host: no $library or $pack; build first (cmake --build $build)" >&2
  exit 1
fi
javac="${JAVAC:-javac}"
java="${JAVA:-java}"
classes="$build/java-host"
sources=("$root"/app/native/java/org/quiltera/game/*.java)
stamp="$classes/org/quiltera/game/WindowHost.class"
stale=0
[ -f "$stamp" ] || stale=1
for s in "${sources[@]}"; do
  [ "$s" -nt "$stamp" ] && stale=1
done
if [ "$stale" = 1 ]; then
  mkdir -p "$classes"
  "$javac" -d "$classes" "${sources[@]}"
fi
# The emoji in a pack's path, and Java's file names, need a UTF-8 locale.
export LC_ALL="${LC_ALL:-C.UTF-8}"
exec "$java" -cp "$classes" org.quiltera.game.WindowHost "$library" "$pack" "$@"
