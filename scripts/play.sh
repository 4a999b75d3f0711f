#!/usr/bin/env bash
# Sets up, builds the desktop game in release mode and plays a content stage in a window.
# Without a display ($DISPLAY and $WAYLAND_DISPLAY empty) it plays the stage headless instead:
# screenshot mode with SDL's offscreen driver, writing pictures under build/play/.
# Usage: scripts/play.sh [STAGE.json] [more velmora options]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF
cmake --build build/release --target velmora
STAGE="${1:-content/stage_04_the_secret_switch.json}"
shift || true
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/release/app/velmora --stage "$STAGE" --lang en "$@"
fi
echo "play.sh: no display here, so the stage is played headless (SDL offscreen video, silent audio)."
mkdir -p build/play
if [ "$STAGE" = "content/stage_04_the_secret_switch.json" ]; then
  # A winning program for the secret switch, and pictures along the way.
  cat > build/play/steps.txt <<'STEPS'
shot start.png
drop N
drop E
drop W
drop N
drop N
drop N
shot program.png
run
wait 1.6
shot running.png
wait 12
shot result.png
STEPS
else
  printf 'shot start.png\nrun\nwait 5\nshot after-run.png\n' > build/play/steps.txt
fi
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./build/release/app/velmora --stage "$STAGE" --lang en \
  --script build/play/steps.txt --screenshot build/play/shot.png "$@"
echo "play.sh: pictures written (listed above); with xvfb-run -a the window itself runs without a display."
