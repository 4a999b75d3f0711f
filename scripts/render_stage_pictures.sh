#!/usr/bin/env bash
# Renders the picture of every catalogue stage with the game itself (the desktop build's
# screenshot mode, SDL's offscreen driver): the stage as it opens, before the first block.
# The pictures go to content/pictures/question_<id>.png, from where the packaged
# "stage_images.zip" and the reference server take them.
# Usage: scripts/render_stage_pictures.sh [path/to/velmora] [WIDTHxHEIGHT]
set -euo pipefail
cd "$(dirname "$0")/.."
GAME="${1:-build/release/app/velmora}"
SIZE="${2:-384x216}"
OUT=content/pictures
mkdir -p "$OUT"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
# The opening flight over the stage takes a little over a second; the picture is taken after it.
printf 'wait 2.5\nshot\n' > "$WORK/steps.txt"
while IFS= read -r line; do
  [ -z "$line" ] && continue
  id="${line%%||*}"
  file="${line#*||}"
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$GAME" --stage "content/$file" --lang en --size "$SIZE" \
    --data-dir "$WORK/data-$id" --script "$WORK/steps.txt" --screenshot "$WORK/question_$id.png" > "$WORK/log-$id.txt" 2>&1 ||
    { echo "question $id ($file): the game failed, see its log:" >&2; cat "$WORK/log-$id.txt" >&2; exit 1; }
  cp "$WORK/question_$id.png" "$OUT/question_$id.png"
  echo "question $id: $OUT/question_$id.png"
done < content/level_details/question_sources.txt
