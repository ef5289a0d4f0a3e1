#!/usr/bin/env bash
# Installs the Debian packages the project needs (when missing) and configures the builds.
#   setup.sh            what building, playing and testing need; the main build (build/, g++)
#   setup.sh --play     only what building and playing need; the main build without tests
#   setup.sh --san      as setup.sh, and the sanitizer build (build-san/, clang, ASan + UBSan + fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-}"

# build: compiling and running the game (EGL, OpenGL ES 2 and Mesa for the GPU renderer; the
# software one is used wherever no GL context can be made).
build_packages=(build-essential cmake ninja-build pkg-config
          libpng-dev libjpeg-dev libpixman-1-dev nlohmann-json3-dev libpugixml-dev librsvg2-dev
          libsdl2-dev libsdl2-mixer-dev libfreetype-dev fonts-dejavu-core
          libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri)
# test: the test and benchmark programs, the sanitizer and fuzz build, the host bridge's JVM
# test, the window tests on a virtual display, the desktop Java host's window (default-jre:
# AWT's X11 part, which the headless JDK lacks) and the README's pictures (screenshots.sh --docs).
# libx11-dev: the window tests read the X server's pixels back.
test_packages=(clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev default-jdk-headless default-jre
          xvfb libgdk-pixbuf2.0-bin libx11-dev)
packages=("${build_packages[@]}")
[ "$mode" = "--play" ] || packages+=("${test_packages[@]}")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

jobs=$(nproc)
if [ "$mode" = "--play" ]; then
  # The game alone; a build already set up for testing is left as it is.
  if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc \
          -DQE_TESTS=OFF -DQE_BENCH=OFF
  fi
else
  # A build first set up by --play gets its tests and benchmarks back.
  if [ ! -f build/build.ninja ] || grep -q '^QE_TESTS:BOOL=OFF' build/CMakeCache.txt 2>/dev/null; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc \
          -DQE_TESTS=ON -DQE_BENCH=ON
  fi
fi
if [ "$mode" = "--san" ] && [ ! -f build-san/build.ninja ]; then
  cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
        -DQE_SANITIZE=ON -DQE_FUZZ=ON -DQE_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
fi
echo "setup: ready ($jobs cores)"
