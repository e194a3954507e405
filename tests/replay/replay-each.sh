#!/usr/bin/env bash
# Replays each recording through the game in a real window (the X display it is given), frames
# as fast as they are drawn. One line per file: "<file>: <exit status>: <what the game said>".
#   replay-each.sh GAME DATA_DIR FILE...
set -uo pipefail
game=$1
data=$2
shift 2
for file in "$@"; do
    output=$(SDL_VIDEODRIVER=x11 "$game" --windowed --data-dir "$data" --replay "$file" --fast 2>&1)
    status=$?
    said=$(printf '%s\n' "$output" | grep -E "^replay |^quorbly: |renderer: " | tr '\n' ' ')
    echo "$file: $status: $said"
done
