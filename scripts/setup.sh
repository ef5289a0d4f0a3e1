#!/usr/bin/env bash
# Installs the Debian packages the project needs (when missing) and configures the builds.
#   setup.sh            the main build (build/, g++)
#   setup.sh --san      also the sanitizer build (build-san/, clang, ASan + UBSan + fuzz targets)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
          libpng-dev libjpeg-dev libpixman-1-dev nlohmann-json3-dev libpugixml-dev librsvg2-dev
          libsdl2-dev libsdl2-mixer-dev libfreetype-dev fonts-dejavu-core
          libgtest-dev libgmock-dev libbenchmark-dev default-jdk-headless
          xvfb)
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
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc
fi
if [ "${1:-}" = "--san" ] && [ ! -f build-san/build.ninja ]; then
  cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
        -DQE_SANITIZE=ON -DQE_FUZZ=ON -DQE_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
fi
echo "setup: ready ($jobs cores)"
