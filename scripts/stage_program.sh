#!/usr/bin/env bash
# Prints a content stage's winning program as content/README.md gives it, or nothing.
# Usage: scripts/stage_program.sh STAGE.json [Program|"Function 1"|"Function 2"]
set -euo pipefail
cd "$(dirname "$0")/.."
NAME="$(basename "$1" .json)"
KEY="${2:-Program}"
awk -v head="## $NAME.json " -v key="- $KEY: " '
  index($0, head) == 1 { inside = 1; next }
  /^## / { inside = 0 }
  inside && index($0, key) == 1 { line = $0; sub(/^[^`]*`/, "", line); sub(/`.*$/, "", line); print line; exit }
' content/README.md
