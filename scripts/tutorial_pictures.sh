#!/usr/bin/env bash
# Pictures of every guided stage's tutorial at its first and its last step, in English and in
# Thai (or the languages given), played headless by the desktop game through its input script.
#
# Usage: scripts/tutorial_pictures.sh [path/to/velmora] [OUT] [LANG...]
# Pictures: OUT/LEVEL-QUESTION-first-LANG.png and OUT/LEVEL-QUESTION-last-LANG.png (OUT defaults to
# build/tutorial-pictures). Run from the repository root.
set -euo pipefail

VELMORA=${1:-build/release/app/velmora}
OUT=${2:-build/tutorial-pictures}
shift $(( $# > 2 ? 2 : $# )) || true
LANGS=("$@")
[ ${#LANGS[@]} -gt 0 ] || LANGS=(en th)
mkdir -p "$OUT"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

# LEVEL/QUESTION, then the steps from the first text to the last step, separated by ";".
# "close" taps the text panel's close button and lets the next text type out.
SCRIPTS=$(cat <<'TABLE'
1/88|close;close;click FastForwardX1
2/8|close;close;click FastForwardX1
1/1|close;close;close
1/51|close
1/6|close;drop J
1/98|close
1/10|close;close;drop LP;drop F BottomCollider;click LoopNumberField;close;click LoopCount4
1/11|close;drop LP;drop F BottomCollider
2/79|close;close;close;drop TL IfChildParent;close
2/81|close;click IfConditionField
2/67|close
2/159|close
2/191|close
1/69|close
1/158|close
1/71|close
1/105|close;close;drop LP;drop TR BottomCollider;close;click LoopNumberField;close;click LoopCount3
1/106|close
1/21|close
2/182|close;close;close;drop TL IfChildParent
2/184|close;click IfConditionField
2/206|close;close;click FunctionOneCommandButton;close;close;click CloseFunctionOneButton;close;drop F1;close
1/50|close;drop N;drop N;close
1/86|close;run;wait 1.5;close;click AgainButton;close;drag DownCommand(Clone) UpCommandButton
1/87|close;drop N;drop N;close;click ResetButton
1/97|close;close;close;close;close;drag UpCommand(Clone) RightCommand(Clone)
1/102|close;drop LP;drop F BottomCollider;click LoopNumberField;close;click LoopCount4
1/42|close
1/119|close;drop LP;drop LP BottomCollider
2/155|close;drop F;drop F;close
2/156|close;run;wait 1.5;close;click AgainButton;close;drag UpCommand(Clone) RightCommandButton
2/157|close;drop TL;drop F;close;click ResetButton
2/161|close
2/163|close;drop TL;drop LP;drop F BottomCollider;click LoopNumberField;close;click LoopCount3
2/164|close;drop LP;drop F BottomCollider;close;drop J BottomCollider
2/107|close
2/181|close;drop LP;drop LP BottomCollider
TABLE
)

failed=0
while IFS='|' read -r guided steps; do
  [ -n "$guided" ] || continue
  question=${guided#*/}
  stage=$(ls content/stage_$(printf '%03d' "$question")_*.json 2>/dev/null | head -n1)
  [ -n "$stage" ] || { echo "tutorial_pictures.sh: no stage file for question $question" >&2; failed=1; continue; }
  name=${guided/\//-}
  for lang in "${LANGS[@]}"; do
    script="$WORK/$name-$lang.txt"
    {
      echo "wait 4"
      echo "shot $name-first-$lang.png"
      IFS=';' read -ra list <<<"$steps"
      for step in "${list[@]}"; do
        if [ "$step" = close ]; then
          echo "click TutorialCloseButton"
          echo "wait 3"
        else
          echo "$step"
          echo "wait 0.5"
        fi
      done
      echo "wait 3"
      echo "shot $name-last-$lang.png"
    } >"$script"
    if ! "$VELMORA" --stage "$stage" --guided "$guided" --lang "$lang" --data-dir "$WORK/data-$name-$lang" \
        --script "$script" \
        --screenshot "$OUT/$name-$lang.png" >"$OUT/$name-$lang.log" 2>&1; then
      echo "tutorial_pictures.sh: $guided ($lang) failed, see $OUT/$name-$lang.log" >&2
      failed=1
    fi
  done
done <<<"$SCRIPTS"
echo "tutorial_pictures.sh: pictures in $OUT"
exit $failed
