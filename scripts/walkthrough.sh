#!/usr/bin/env bash
# Walks the desktop game as a newcomer would, headless (SDL's offscreen driver), and writes a
# picture of every screen: a guest's first start through a won question, the next question, the
# chapter with its new stars and the settings (music off, each language of the list), then a
# password account made with `velmora-server add-account` (a wrong password first, the nickname
# and gender, settings, logout), an account without access (its no-access panel), then the
# learning-centre edition (a learner wins the first mission, the status updated, logout, another
# learner). Steps: scripts/walkthrough/*.txt.
# Usage: scripts/walkthrough.sh [OUT] — pictures in OUT (default build/walkthrough), one folder per
# language and window size (LANGS and SIZES choose: "en tc sc es th", "1280x720 800x600").
set -euo pipefail
cd "$(dirname "$0")/.."
OUT="${1:-build/walkthrough}"
LANGS="${LANGS:-en tc sc es th}"
SIZES="${SIZES:-1280x720 800x600}"
if [ -z "${SKIP_BUILD:-}" ]; then
  bash scripts/setup.sh
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF
  cmake --build build/release --target velmora velmora-server
fi
GAME=./build/release/app/velmora
SERVER=./build/release/app/velmora-server
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
for lang in $LANGS; do
  # The settings list offers English and both Chinese scripts; the walk ends in its own language.
  switches=""
  for other in en tc sc; do
    [ "$other" = "$lang" ] && continue
    switches+="click LanguageButton_$other"$'\n'"wait 1"$'\n'"shot 15-settings-$other.png"$'\n'"click LanguageButton"$'\n'"wait 1"$'\n'
  done
  case "$lang" in en|tc|sc) switches+="click LanguageButton_$lang"$'\n'"wait 1"$'\n' ;; *) switches+="click LanguageListCloseButton"$'\n' ;; esac
  for size in $SIZES; do
    dir="$OUT/$lang-$size"
    rm -rf "$dir"
    mkdir -p "$dir/account-data/server"
    awk -v s="$switches" '$0 == "@LANGUAGES@" { printf "%s", s; next } { print }' \
      scripts/walkthrough/guest.txt > "$dir/guest-steps.txt"
    "$GAME" --lang "$lang" --size "$size" --data-dir "$dir/guest-data" --script "$dir/guest-steps.txt" \
      --screenshot "$dir/guest.png"
    printf 'rocket7' | "$SERVER" --data "$dir/account-data/server" add-account mia > /dev/null
    "$GAME" --lang "$lang" --size "$size" --data-dir "$dir/account-data" --script scripts/walkthrough/account.txt \
      --screenshot "$dir/account.png"
    mkdir -p "$dir/no-access-data/server"
    printf 'pw-kim-24' | "$SERVER" --data "$dir/no-access-data/server" add-account kim --no-access > /dev/null
    "$GAME" --lang "$lang" --size "$size" --server-port 0 --data-dir "$dir/no-access-data" --script scripts/walkthrough/no-access.txt \
      --screenshot "$dir/no-access.png"
    mkdir -p "$dir/lc-data/server"
    printf 'pw-lea-1357' | "$SERVER" --data "$dir/lc-data/server" add-account lea > /dev/null
    printf 'pw-noa-2468' | "$SERVER" --data "$dir/lc-data/server" add-account noa > /dev/null
    "$GAME" --edition LearningCenter --lang "$lang" --size "$size" --data-dir "$dir/lc-data" \
      --script scripts/walkthrough/learning-centre.txt --screenshot "$dir/lc.png"
    rm -rf "$dir/guest-data" "$dir/account-data" "$dir/no-access-data" "$dir/lc-data"
  done
done
echo "walkthrough.sh: pictures written to $OUT"
