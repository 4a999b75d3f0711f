#!/usr/bin/env bash
# Pictures of the help a child gets while playing, headless (SDL's offscreen driver): the goal card,
# a used-up block, the feedback on a failed run, the hint button and a hint, undo and redo, the
# keyboard's focus ring, a step run showing a loop's pass, the celebration of a win and the result,
# the read-aloud speaker and its switch in the settings. Steps: scripts/play_help/*.txt.
# Usage: scripts/play_help.sh [OUT] — pictures in OUT (default build/play-help), one folder per
# language and window size (LANGS and SIZES choose: "en th sc", "800x600 1280x720 1920x1080 720x1280").
set -euo pipefail
cd "$(dirname "$0")/.."
OUT="${1:-build/play-help}"
LANGS="${LANGS:-en th sc}"
SIZES="${SIZES:-800x600 1280x720 1920x1080 720x1280}"
if [ -z "${SKIP_BUILD:-}" ]; then
  bash scripts/setup.sh
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF
  cmake --build build/release --target velmora
fi
GAME=./build/release/app/velmora
STAGE=content/stage_119_long_corridor.json
WIN="$(bash scripts/stage_program.sh "$STAGE")"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
for lang in $LANGS; do
  for size in $SIZES; do
    dir="$OUT/$lang-$size"
    rm -rf "$dir"
    mkdir -p "$dir/speaking"
    play() { "$GAME" --lang "$lang" --size "$size" --server-port 0 "$@"; }
    play --stage "$STAGE" --data-dir "$dir/data" --script scripts/play_help/mistakes.txt --screenshot "$dir/mistakes.png"
    play --stage "$STAGE" --data-dir "$dir/data" --program "$WIN" --script scripts/play_help/win.txt --screenshot "$dir/win.png"
    printf '{"SETTING_READ_ALOUD":{"t":"i","v":1}}' > "$dir/speaking/preferences.json"
    play --stage "$STAGE" --data-dir "$dir/speaking" --script scripts/play_help/read-aloud.txt --screenshot "$dir/speaking.png"
    play --data-dir "$dir/menus" --script scripts/play_help/settings.txt --screenshot "$dir/settings.png"
    rm -rf "$dir/data" "$dir/speaking" "$dir/menus"
  done
done
echo "play_help.sh: pictures written to $OUT"
