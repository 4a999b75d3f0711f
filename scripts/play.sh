#!/usr/bin/env bash
# Sets up, builds the desktop game in release mode and opens it at its first screen, against the
# game server it starts itself (a guest can play at once). Without a display ($DISPLAY and
# $WAYLAND_DISPLAY empty) it walks the game headless instead (SDL's offscreen driver): terms,
# login as a guest, the level list, a chapter, a briefing, a first question played and won, the
# result and the chapter with its new stars; the pictures go to a fresh folder build/play/first-walk/.
# With a stage file it plays that stage directly (headless: with its winning program from
# content/README.md, pictures in build/play/STAGE-NAME/).
# Usage: scripts/play.sh [STAGE.json] [more velmora options]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF
cmake --build build/release --target velmora
if [ -z "${1:-}" ] || [ "${1#-}" != "$1" ]; then
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec ./build/release/app/velmora --lang en "$@"
  fi
  echo "play.sh: no display here, so the game is walked headless (SDL offscreen video, silent audio)."
  OUT="build/play/first-walk"
  rm -rf "$OUT"
  mkdir -p "$OUT"
  # The walk of a newcomer, as the README shows it; a fresh data folder is a first start.
  cat > "$OUT/steps.txt" <<'STEPS'
until AcceptToggle
shot terms.png
click AcceptToggle
click AcceptButton
until GuestButton
shot login.png
click GuestButton
until Level1
click TutorialCloseButton
shot levels.png
click Level1
until Question4
shot chapter.png
click Question4
wait 1.5
shot briefing.png
click BriefingStartButton
until RunButtonSingle
wait 4
click GoalCardStartButton
drop F
drop F
drop F
shot program.png
run
wait 14
shot result.png
click MainMenuButton
until Question4
shot stars.png
STEPS
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./build/release/app/velmora --lang en --data-dir "$OUT/data" \
    --script "$OUT/steps.txt" --screenshot "$OUT/walk.png" "$@"
  echo "play.sh: pictures written to $OUT (listed above)."
  exit 0
fi
STAGE="${1:-content/stage_04_the_secret_switch.json}"
shift || true
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/release/app/velmora --stage "$STAGE" --lang en "$@"
fi
echo "play.sh: no display here, so the stage is played headless (SDL offscreen video, silent audio)."
# A fresh folder per stage, so that no picture of an earlier play stands beside the new ones.
NAME="$(basename "$STAGE" .json)"
OUT="build/play/$NAME"
rm -rf "$OUT"
mkdir -p "$OUT"
# The stage's own winning program: content/README.md gives one per content stage.
PROGRAM="$(bash scripts/stage_program.sh "$STAGE" Program)"
F1="$(bash scripts/stage_program.sh "$STAGE" "Function 1")"
F2="$(bash scripts/stage_program.sh "$STAGE" "Function 2")"
if [ -z "$PROGRAM" ]; then
  echo "play.sh: content/README.md gives no winning program for $NAME, so the pictures show the stage as it starts."
  printf 'shot start.png\n' > "$OUT/steps.txt"
  PLACE=()
else
  echo "play.sh: playing $NAME with its winning program $PROGRAM${F1:+ (function 1: $F1)}${F2:+ (function 2: $F2)}."
  # The program is placed through the palette before the steps; then run, and pictures along the way.
  printf 'shot program.png\nrun\nwait 1.5\nshot running.png\nwait 25\nshot result.png\n' > "$OUT/steps.txt"
  PLACE=(--program "$PROGRAM")
  if [ -n "$F1" ]; then PLACE+=(--f1 "$F1"); fi
  if [ -n "$F2" ]; then PLACE+=(--f2 "$F2"); fi
fi
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./build/release/app/velmora --stage "$STAGE" --lang en \
  "${PLACE[@]}" --script "$OUT/steps.txt" --screenshot "$OUT/shot.png" "$@"
echo "play.sh: pictures written to $OUT (listed above); with xvfb-run -a the window itself runs without a display."
