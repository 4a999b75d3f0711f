#!/usr/bin/env bash
# Every content stage has the winning program that scripts/play.sh plays without a display.
set -uo pipefail
cd "$(dirname "$0")/../.."
fail=0
for stage in content/*.json; do
  program="$(bash scripts/stage_program.sh "$stage")"
  if [ -z "$program" ]; then echo "no winning program for $stage"; fail=1; fi
done
expect() {
  got="$(bash scripts/stage_program.sh "$1" "$2")"
  if [ "$got" != "$3" ]; then echo "$1 $2: got '$got', expected '$3'"; fail=1; fi
}
expect content/stage_05_mystery_boxes.json Program 'LP_L3(F,IF_Cs(C),F)'
expect content/stage_06_helper_functions.json "Function 1" 'N,E'
expect content/stage_06_helper_functions.json "Function 2" 'C'
expect content/stage_01_first_steps.json "Function 1" ''
expect elsewhere/my_own_stage.json Program ''
exit $fail
