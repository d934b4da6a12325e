#!/usr/bin/env bash
# Builds the benchmarks in ./build-bench (release settings) and runs every bench/ program.
# Each one compares the program's work with the ffmpeg command-line tool and prints ratios.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
targets=()
for src in bench/*.cpp; do
  targets+=("$(basename "${src%.cpp}")")
done
cmake --build build-bench --parallel "$(nproc)" --target "${targets[@]}"
for t in "${targets[@]}"; do
  echo "== $t"
  "./build-bench/bench/$t"
done
