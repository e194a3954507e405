#!/usr/bin/env bash
# Replays each recording through the game in a real window (the X display it is given), frames
# as fast as they are drawn. One line per file: "<file>: <exit status>: <what the game said>".
#   replay-each.sh GAME DATA_DIR FILE...
set -uo pipefail
game=$1
data=$2
shift 2
for file in "$@"; do
    # Under the sanitizers: what the window's X11, D-Bus and Mesa libraries keep at exit comes
    # from driver modules already unloaded, which no suppression can name; our own code's
    # leaks are checked by the headless replays of the same binary.
    output=$(LSAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=x11 "$game" --windowed --data-dir "$data" \
        --replay "$file" --fast 2>&1)
    status=$?
    said=$(printf '%s\n' "$output" | grep -E "^replay |^quorbly: |renderer: " | tr '\n' ' ')
    echo "$file: $status: $said"
done
