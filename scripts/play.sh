#!/usr/bin/env bash
# Sets up, builds the game in release mode and runs its main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF
cmake --build build/release --target velmora-cli
./build/release/app/velmora-cli --version
